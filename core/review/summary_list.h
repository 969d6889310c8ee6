#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quarvo {

class Conexao;
struct ConsultaResumo;

// What a listed record's row colour says.
enum class EstadoRegistro {
    NaoVerificado, // never checked: lavender
    Inconsistente, // light red
    Consistente, // white
    Exportado, // light blue
    ReprovadoSap, // yellow, whatever else holds
};
EstadoRegistro estadoDoRegistro(const QString& aprovado, const QString& consistenciaok, const QString& statussap);

// A record may be corrected unless it went to SAP and SAP did not reject it.
bool podeEditar(const QString& aprovado, const QString& statussap);
inline const QString MensagemJaExportado = QStringLiteral("Esse registro já foi exportado! Não é possível editá-lo.");

// The review list as read: the fields the screen, the printed list and the
// spreadsheet show, as text. Repeated texts (names, codes) are stored once,
// so a season of records stays small in memory.
class ListaResumo {
public:
    // The fields kept, in this order; datahora as "dd/mm/yyyy hh:nn".
    static const QStringList& campos();
    static int coluna(const QString& campo); // -1 when not kept

    int quantidade() const { return int(idcoleta_.size()); }
    bool vazia() const { return idcoleta_.empty(); }
    QString texto(int linha, int coluna) const;
    QString texto(int linha, const QString& campo) const;
    int idcoleta(int linha) const { return idcoleta_[std::size_t(linha)]; }
    QDateTime datahora(int linha) const;
    // datahora as the number yyyymmddhhnnss: ordered as the moments are.
    qint64 momento(int linha) const { return momento_[std::size_t(linha)]; }
    EstadoRegistro estado(int linha) const;
    int qtdeInconsistencias(int linha) const;

    // The first listed record whose idcoleta starts with the typed digits; -1 if none.
    int localizar(const QString& parteDoId) const;
    int linhaDoRegistro(int idcoleta) const;
    // Day of the first record and the day after the last one (invalid when empty).
    QDate primeiroDia() const;
    QDate diaFinal() const;

    void adicionar(int idcoleta, qint64 momento, const QStringList& textos);
    // The rows of lido, read again after a correction of idcoleta, take the
    // place of the listed ones (moved to their place in moment and number
    // order when the moment changed); idcoleta leaves the list when lido
    // no longer holds it.
    void atualizar(int idcoleta, const ListaResumo& lido);

private:
    static int larguraLinha();
    static const QList<bool>& repetem();
    void remover(int linha);
    void inserir(const ListaResumo& de, int linhaDe);
    std::uint32_t guardar(const QString& texto, bool repete);

    std::vector<int> idcoleta_;
    std::vector<qint64> momento_;
    std::vector<std::uint32_t> celulas_;
    QStringList textos_;
    QHash<QString, std::uint32_t> indiceDosTextos_;
};

// Runs the summary statement and reads the rows. Throws ErroBanco.
ListaResumo lerResumo(Conexao& conexao, const ConsultaResumo& consulta);

} // namespace quarvo
