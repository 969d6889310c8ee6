#include "core/collection/import.h"

#include "core/db/bulk_writer.h"
#include "core/db/connection.h"
#include "core/db/transaction.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/text/numbers.h"
#include "core/collection/data_origin.h"
#include "core/collection/master_data_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QCryptographicHash>
#include <QSet>
#include <QSqlQuery>

#include <deque>
#include <optional>

namespace quarvo {

namespace {

// The columns an import writes, in insert order.
const QStringList Colunas = {
    QStringLiteral("datahoracoleta"), QStringLiteral("idcoletor"), QStringLiteral("idmapa"), QStringLiteral("datahora"),
    QStringLiteral("tipocoleta"), QStringLiteral("aprovado"), QStringLiteral("codarg"), QStringLiteral("valor"),
    QStringLiteral("quantidade"), QStringLiteral("hodometro"), QStringLiteral("idveiculocarga"), QStringLiteral("idoperacao"),
    QStringLiteral("idtipomaterial"), QStringLiteral("idlocal"), QStringLiteral("idcompartimento"),
    QStringLiteral("idtipoabastece"), QStringLiteral("idveiculo"), QStringLiteral("idapontador"),
    QStringLiteral("idmotorista"), QStringLiteral("idtipooleo"), QStringLiteral("idocorrencia"), QStringLiteral("idunidade"),
};
enum Coluna : int { DataHoraColeta, IdColetor, IdMapa, DataHora, TipoColeta, Aprovado, Codarg, Valor, Quantidade, Hodometro,
              IdVeiculoCarga, IdOperacao, IdTipoMaterial, IdLocal, IdCompartimento, IdTipoAbastece, IdVeiculo,
              IdApontador, IdMotorista, IdTipoOleo, IdOcorrencia, IdUnidade, TotalColunas };

using Linha = std::array<QVariant, TotalColunas>;

QString campo(const QString& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

// Moments go to the server as ISO text: binding QDateTime makes the driver
// convert through the local time zone for every value, which dominates a
// large import.
QString textoIso(const std::pair<QDate, QTime>& momento)
{
    return momento.first.toString(Qt::ISODate) + QLatin1Char('T') + momento.second.toString(Qt::ISODate);
}

QVariant textoOuNulo(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

class Importacao {
public:
    Importacao(const CadastrosDaImportacao& cadastros, const std::function<void(const QString&)>& status)
        : cadastros_(cadastros), status_(status) {}

    void aplicar(OrigemDados origem, const QString& linha, Linha& row, QString& dr) const
    {
        const QString v = campo(linha, 26, 33);
        const QString v5 = v.mid(3, 5);
        const bool doIdentificador = campo(linha, 20, 20) == QLatin1String("F");
        using enum OrigemDados;
        switch (origem) {
        case Valor: row[Coluna::Valor] = QString::number(inteiroObrigatorio(v)); break;
        case Quantidade: row[Coluna::Quantidade] = QString::number(inteiroObrigatorio(v)); break;
        case Hodometro: row[Coluna::Hodometro] = QString::number(inteiroObrigatorio(v)); break;
        case VeiculoDeCarga: veiculo(v, v5, doIdentificador, row[IdVeiculoCarga], QStringLiteral("Encontrei veiculo de carga: "),
                        QStringLiteral("Código de veículo de carga inválido: ")); break;
        case DiagramaDeRede:
            if (const auto n = inteiro(v)) {
                dr = cadastros_.codargPorCodkelv(*n);
                status_(QStringLiteral("Encontrei DR ") + dr);
            } else {
                status_(QStringLiteral("DR inválido: ") + v);
            }
            break;
        case Operacao: codigo(v, QStringLiteral("tboperacao"), row[IdOperacao], QStringLiteral("Encontrei operação: "), true, QStringLiteral("Operação inválida: ")); break;
        case TipoDeMaterial: codigo(v, QStringLiteral("tbtipomaterial"), row[IdTipoMaterial], QStringLiteral("Encontrei tipo de material: "), true, QStringLiteral("Tipo de material inválido: ")); break;
        case LocalDeOperacao: codigo(v, QStringLiteral("tblocaloperacao"), row[IdLocal], QStringLiteral("Encontrei local de operação: "), false, QStringLiteral("Local de operação inválido: ")); break;
        case Compartimento: codigo(v, QStringLiteral("tbcompartimento"), row[IdCompartimento], {}, false, QStringLiteral("Compartimento inválido: ")); break;
        case TipoDeAbastecimento: codigo(v, QStringLiteral("tbtipoabastece"), row[IdTipoAbastece], QStringLiteral("Encontrei tipo de abastecimento: "), true, QStringLiteral("Tipo de abastecimento inválido: ")); break;
        case Veiculo: veiculo(v, v5, doIdentificador, row[IdVeiculo], QStringLiteral("Encontrei veiculo: "), QStringLiteral("Código de veículo inválido: ")); break;
        case Apontador: pessoa(v5, row[IdApontador], QStringLiteral("Encontrei apontador: ")); break;
        case Operador: pessoa(v5, row[IdMotorista], QStringLiteral("Encontrei operador: ")); break;
        case Motorista: pessoa(v5, row[IdMotorista], QStringLiteral("Encontrei motorista: ")); break;
        case Lubrificador: pessoa(v5, row[IdApontador], QStringLiteral("Encontrei lubrificador: ")); break;
        case Carreteiro: pessoa(v5, row[IdApontador], QStringLiteral("Encontrei carreteiro: ")); break;
        case Mecanico: pessoa(v5, row[IdApontador], QStringLiteral("Encontrei mecânico: ")); break;
        case TipoDeOleo: codigo(v, QStringLiteral("tbtipooleo"), row[IdTipoOleo], QStringLiteral("Encontrei tipo de óleo: "), true, QStringLiteral("Tipo de óleo inválido: ")); break;
        case Ocorrencia: codigo(v, QStringLiteral("tbocorrencia"), row[IdOcorrencia], QStringLiteral("Encontrei ocorrência: "), true, QStringLiteral("Ocorrência inválida: ")); break;
        }
    }

private:
    void codigo(const QString& v, const QString& tabela, QVariant& coluna, const QString& encontrei, bool comDescricao,
                const QString& invalido) const
    {
        const auto n = inteiro(v);
        if (!n) {
            status_(invalido + v);
            return;
        }
        coluna = *n;
        if (encontrei.isEmpty())
            return;
        status_(comDescricao ? QString(encontrei + v + QLatin1Char(' ') + cadastros_.descricao(tabela, *n)) : QString(encontrei + v));
    }

    void veiculo(const QString& v, const QString& v5, bool doIdentificador, QVariant& coluna, const QString& encontrei,
                 const QString& invalido) const
    {
        if (doIdentificador) {
            coluna = v5;
            status_(encontrei + v5 + QStringLiteral("  ") + cadastros_.nomeVeiculo(v5));
            return;
        }
        const auto n = inteiro(v);
        if (!n) {
            status_(invalido + v);
            return;
        }
        const auto achado = cadastros_.veiculoPorCodigo(*n);
        coluna = textoOuNulo(achado ? achado->first : QString());
        status_(encontrei + v + QStringLiteral("  ") + (achado ? achado->second : QString()));
    }

    void pessoa(const QString& v5, QVariant& coluna, const QString& encontrei) const
    {
        coluna = v5;
        status_(encontrei + v5 + QStringLiteral("  ") + cadastros_.nomeApontador(v5));
    }

    const CadastrosDaImportacao& cadastros_;
    const std::function<void(const QString&)>& status_;
};

// The file line by line with one line of lookahead, so a large file is
// never held whole in memory.
class LeitorDeLinhas {
public:
    explicit LeitorDeLinhas(QFile& arquivo) : arquivo_(arquivo) { avancar(); }
    bool temLinha() const { return proxima_.has_value(); }
    const QString& espiar() const { return *proxima_; }
    QString tomar()
    {
        QString linha = std::move(*proxima_);
        avancar();
        return linha;
    }

private:
    // A line ends at LF, CR or CR LF: terminals, editors and mail clients
    // write all three.
    void avancar()
    {
        while (pendentes_.empty()) {
            if (arquivo_.atEnd()) {
                proxima_.reset();
                return;
            }
            QByteArray bloco = arquivo_.readLine();
            if (bloco.endsWith('\n'))
                bloco.chop(1);
            if (bloco.endsWith('\r'))
                bloco.chop(1);
            for (const QByteArray& linha : bloco.split('\r'))
                pendentes_.push_back(QString::fromLatin1(linha));
        }
        proxima_ = std::move(pendentes_.front());
        pendentes_.pop_front();
    }

    QFile& arquivo_;
    std::deque<QString> pendentes_;
    std::optional<QString> proxima_;
};

bool copiar(const QString& origem, const QString& destino)
{
    return QFile::copy(origem, destino) && QFileInfo(destino).size() == QFileInfo(origem).size();
}

// Only a collector code of six digits goes into a file name: the code comes
// from the file's own bytes ("../../" must not leave the folder).
QString codigoParaNome(const QString& codigo)
{
    static const QRegularExpression seisDigitos(QStringLiteral("^[0-9]{6}$"));
    return seisDigitos.match(codigo).hasMatch() ? codigo : QString();
}

constexpr std::size_t ApontamentosPorConsulta = 2000;

QByteArray digestDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!arquivo.open(QIODevice::ReadOnly) || !hash.addData(&arquivo))
        throw Erro(QStringLiteral("Não foi possível ler a cópia de segurança %1: %2").arg(caminho, arquivo.errorString()));
    return hash.result().toHex();
}

// When the file of that digest was imported; invalid when never.
QDateTime importadoEm(Conexao& conexao, const QByteArray& digest)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select min(datahora) from tbcoletaarquivo where digest = :digest"),
                                   {{QStringLiteral("digest"), QString::fromLatin1(digest)}});
    return q.next() ? q.value(0).toDateTime() : QDateTime();
}

// The apontamentos an earlier import of the same unit and collector stored,
// looked up a batch at a time over the batch's moments. Records this import
// writes are above the old maximum and never compared.
class JaImportados {
public:
    JaImportados(Conexao& conexao, int idUnidade, int idColetor, int maximoAnterior, const std::function<void(const QString&)>& status)
        : conexao_(conexao), idUnidade_(idUnidade), idColetor_(idColetor), maximoAnterior_(maximoAnterior), status_(status)
    {
    }

    std::vector<Linha> filtrar(const std::vector<Linha>& lote)
    {
        if (lote.empty())
            return {};
        QString menor = lote.front()[DataHora].toString(), maior = menor;
        for (const Linha& l : lote) {
            menor = std::min(menor, l[DataHora].toString());
            maior = std::max(maior, l[DataHora].toString());
        }
        QSet<QString> existentes;
        QStringList colunas;
        for (const int c : Comparadas)
            colunas << Colunas[c];
        conexao_.percorrer(QStringLiteral("select %1 from tbcoleta where idunidade = :idunidade and idcoletor = :idcoletor "
                                          "and datahora >= :menor and datahora <= :maior and idcoleta <= :maximo "
                                          "and (ignorado is null or ignorado = 'N')")
                               .arg(colunas.join(QStringLiteral(", "))),
                           {{QStringLiteral("idunidade"), idUnidade_},
                            {QStringLiteral("idcoletor"), idColetor_},
                            {QStringLiteral("menor"), menor},
                            {QStringLiteral("maior"), maior},
                            {QStringLiteral("maximo"), maximoAnterior_}},
                           [&](QSqlQuery& q) {
                               QStringList valores;
                               for (int i = 0; i < colunas.size(); ++i)
                                   valores << normalizar(q.value(i));
                               existentes.insert(valores.join(QChar(0x1f)));
                           });
        std::vector<Linha> novos;
        novos.reserve(lote.size());
        for (const Linha& l : lote) {
            QStringList valores;
            for (const int c : Comparadas)
                valores << normalizar(l[c]);
            if (!existentes.contains(valores.join(QChar(0x1f)))) {
                novos.push_back(l);
                continue;
            }
            ++repetidos_;
            const QDateTime quando = QDateTime::fromString(l[DataHora].toString(), Qt::ISODate);
            status_(QStringLiteral("Apontamento já importado: %1 mapa %2")
                        .arg(quando.toString(QStringLiteral("dd/MM/yyyy hh:mm")), l[IdMapa].toString()));
        }
        return novos;
    }

    int repetidos() const { return repetidos_; }

private:
    // A moment as yyyy-mm-ddThh:mm:ss, anything else as trimmed text, null as empty.
    static QString normalizar(const QVariant& v)
    {
        if (v.isNull())
            return {};
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(Qt::ISODate);
        return v.toString().trimmed();
    }

    static constexpr int Comparadas[] = {DataHora, IdMapa, Codarg, Valor, Quantidade, Hodometro, IdVeiculoCarga, IdOperacao,
                                         IdTipoMaterial, IdLocal, IdCompartimento, IdTipoAbastece, IdVeiculo, IdApontador,
                                         IdMotorista, IdTipoOleo, IdOcorrencia};
    Conexao& conexao_;
    int idUnidade_, idColetor_, maximoAnterior_;
    const std::function<void(const QString&)>& status_;
    int repetidos_ = 0;
};

// A copy never replaces another: two imports in the same second each keep
// theirs ("_2", "_3", … when the name is taken).
QString nomeLivre(const QDir& pasta, const QString& base)
{
    QString nome = pasta.filePath(base + QStringLiteral(".txt"));
    for (int n = 2; QFile::exists(nome); ++n)
        nome = pasta.filePath(QStringLiteral("%1_%2.txt").arg(base).arg(n));
    return nome;
}

} // namespace

namespace {

// The date and time TextoParaDataHora reads, without a time zone.
std::pair<QDate, QTime> lerDataHora(const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    while (digitos.size() < 14)
        digitos.append(QLatin1Char('0'));
    const QDate data(digitos.mid(4, 4).toInt(), digitos.mid(2, 2).toInt(), digitos.mid(0, 2).toInt());
    const QTime hora(digitos.mid(8, 2).toInt(), digitos.mid(10, 2).toInt(), digitos.mid(12, 2).toInt());
    if (!data.isValid() || !hora.isValid())
        return {QDate(1899, 12, 30), QTime(0, 0)};
    return {data, hora};
}

} // namespace

QDateTime TextoParaDataHora(const QString& texto)
{
    const auto [data, hora] = lerDataHora(texto);
    return QDateTime(data, hora);
}

ResultadoImportacao ImportarColeta(const QString& caminho, Conexao& conexao, const SessaoAtual& sessao,
                                   QString& codigoColetor, const std::function<void(const QString&)>& mostrarStatus, bool forcar)
{
    mostrarStatus(QStringLiteral("Arquivo coletado: ") + caminho);
    mostrarStatus(QString());
    const QDateTime inicio = QDateTime::currentDateTime();
    const QString carimbo = inicio.toString(QStringLiteral("yyMMddHHmmss"));
    const QDir pastaCopias(QDir(sessao.PastaSistema).filePath(QStringLiteral("coleta")));
    auto baseDaCopia = [&] {
        QString base = codigoParaNome(codigoColetor);
        base += carimbo;
        return base;
    };
    const QString primeiraBase = baseDaCopia();

    ResultadoImportacao resultado;
    // The copy comes first: nothing is read or written without it.
    pastaCopias.mkpath(QStringLiteral("."));
    resultado.copiaDeSeguranca = nomeLivre(pastaCopias, primeiraBase);
    if (!copiar(caminho, resultado.copiaDeSeguranca))
        throw Erro(QStringLiteral("Não foi possível gravar a cópia de segurança do arquivo de coleta em: \n") + resultado.copiaDeSeguranca
                   + QStringLiteral("\nO arquivo não foi importado e continua em: ") + caminho);

    // The rows come from the copy: complete by size, and it cannot change
    // under the import as the original can.
    QFile arquivo(resultado.copiaDeSeguranca);
    // Called once the transaction guard has rolled everything back.
    auto falhar = [&](const QString& mensagem) {
        arquivo.close();
        QFile::remove(caminho);
        throw Erro(QStringLiteral("Falha durante o processo de coleta. A coleta não pode prosseguir.\nFoi feito um backup do arquivo "
                                  "de coleta em: \n") + resultado.copiaDeSeguranca + QStringLiteral("\nMensagem: ") + mensagem);
    };

    try {
        // Not in text mode: it would drop the CRs that end lines of some files.
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Erro(arquivo.errorString());
        codigoColetor.clear();
        LeitorDeLinhas leitor(arquivo);

        {
            QSqlQuery maximo = conexao.executar(QStringLiteral("select max(idcoleta) as maximo from tbcoleta"));
            resultado.maximoAnterior = maximo.next() ? maximo.value(0).toInt() : 0;
        }

        const QString primeira = leitor.temLinha() ? leitor.tomar() : QString();
        // Moved under the code it turned out to hold (the first copy stands
        // when that changes nothing).
        auto moverParaCopias = [&] {
            arquivo.close();
            if (baseDaCopia() != primeiraBase) {
                const QString outra = nomeLivre(pastaCopias, baseDaCopia());
                if (!QFile::rename(resultado.copiaDeSeguranca, outra))
                    return;
                resultado.copiaDeSeguranca = outra;
            }
            QFile::remove(caminho);
        };
        if (primeira.trimmed().isEmpty()) {
            moverParaCopias();
            resultado.fim = ResultadoImportacao::Fim::SemDados;
            resultado.mensagem = QStringLiteral("Não existem dados para serem coletados.");
            return resultado;
        }
        codigoColetor = campo(primeira, 35, 40);
        if (campo(primeira, 20, 20) != QLatin1String("A")) {
            moverParaCopias();
            resultado.fim = ResultadoImportacao::Fim::NaoEApontamento;
            resultado.mensagem = QStringLiteral("Este coletor não é coletor de apontamento!\nA coleta não pode prosseguir.");
            return resultado;
        }
        const auto numeroColetor = inteiro(codigoColetor);
        if (!numeroColetor) {
            arquivo.close();
            resultado.fim = ResultadoImportacao::Fim::CodigoInvalido;
            resultado.mensagem = QStringLiteral("Favor verificar o código do coletor, pois o número é inválido!");
            return resultado;
        }

        const QByteArray digest = digestDoArquivo(resultado.copiaDeSeguranca);
        if (!forcar) {
            const QDateTime anterior = importadoEm(conexao, digest);
            if (anterior.isValid()) {
                moverParaCopias();
                resultado.fim = ResultadoImportacao::Fim::JaImportado;
                resultado.mensagem = QStringLiteral("Este arquivo já foi importado em %1.").arg(anterior.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
                return resultado;
            }
        }

        const CadastrosDaImportacao cadastros(conexao, sessao.IdUnidade);
        const Importacao importacao(cadastros, mostrarStatus);
        Transacao transacao(conexao);
        GravadorEmLotes gravador(conexao, QStringLiteral("tbcoleta"), Colunas);
        JaImportados jaImportados(conexao, sessao.IdUnidade, *numeroColetor, resultado.maximoAnterior, mostrarStatus);
        std::vector<Linha> lote;
        const auto gravarLote = [&] {
            for (const Linha& linha : jaImportados.filtrar(lote))
                gravador.adicionar(QVariantList(linha.cbegin(), linha.cend()));
            lote.clear();
        };
        const QString inicioIso = textoIso({inicio.date(), inicio.time()});
        // Each pass starts at a header line; one that is the file's last line starts no row.
        for (QString cabecalho = primeira; leitor.temLinha(); cabecalho = leitor.tomar()) {
            const int idmapa = int(inteiroObrigatorio(campo(cabecalho, 26, 33)));
            const QList<ItemMapa> itens = cadastros.itens(idmapa);
            Linha row;
            QString dr;
            for (qsizetype item = 0; leitor.temLinha() && campo(leitor.espiar(), 20, 20) != QLatin1String("A"); ++item) {
                // Past the map's last item, the last one applies again.
                const OrigemDados origem = itens.isEmpty() ? OrigemDados::Valor
                                                           : OrigemDados(itens[std::min<qsizetype>(item, itens.size() - 1)].origemdados);
                importacao.aplicar(origem, leitor.tomar(), row, dr);
            }
            row[DataHoraColeta] = inicioIso;
            row[IdColetor] = *numeroColetor;
            row[IdMapa] = idmapa;
            row[DataHora] = textoIso(lerDataHora(campo(cabecalho, 8, 9) + QLatin1Char('/') + campo(cabecalho, 6, 7) + QLatin1Char('/')
                                              + campo(cabecalho, 2, 5) + QLatin1Char(' ') + campo(cabecalho, 10, 11)
                                              + QLatin1Char(':') + campo(cabecalho, 12, 13)));
            row[Codarg] = textoOuNulo(dr);
            row[Aprovado] = QStringLiteral("N");
            row[TipoColeta] = textoOuNulo(cadastros.tipoMapa(idmapa).value_or(QString()));
            row[IdUnidade] = sessao.IdUnidade;
            lote.push_back(row);
            if (lote.size() >= ApontamentosPorConsulta)
                gravarLote();
            if (!leitor.temLinha())
                break;
        }
        gravarLote();
        gravador.concluir();
        arquivo.close();
        resultado.apontamentos = int(gravador.total());
        resultado.repetidos = jaImportados.repetidos();
        if (resultado.repetidos > 0)
            mostrarStatus(QStringLiteral("Apontamentos já importados: %1").arg(resultado.repetidos));
        conexao.executar(QStringLiteral("insert into tbcoletaarquivo (digest, idunidade, idcoletor, datahora, registros, arquivo) "
                                        "values (:digest, :idunidade, :idcoletor, :datahora, :registros, :arquivo)"),
                         {{QStringLiteral("digest"), QString::fromLatin1(digest)},
                          {QStringLiteral("idunidade"), sessao.IdUnidade},
                          {QStringLiteral("idcoletor"), *numeroColetor},
                          {QStringLiteral("datahora"), inicioIso},
                          {QStringLiteral("registros"), resultado.apontamentos},
                          {QStringLiteral("arquivo"), QFileInfo(resultado.copiaDeSeguranca).fileName().left(255)}});
        transacao.confirmar();
    } catch (const Erro& erro) {
        falhar(erro.mensagem());
    }

    QFile::remove(caminho);
    resultado.fim = ResultadoImportacao::Fim::Concluida;
    resultado.mensagem = QStringLiteral("Coleta concluída");
    return resultado;
}

} // namespace quarvo
