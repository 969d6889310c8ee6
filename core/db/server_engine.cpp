/*
 * Decides which route bulk reads and writes take on a connection. escolherMotor picks the engine
 * once; callers then use the common interface and take a false answer as the signal to do the work
 * another way. MotorMariaDb delegates to the client-library functions and remembers a refused
 * local load, while MotorSimples holds no state beyond its connection.
 */
#include "core/db/server_engine.h"

#include "core/db/connection.h"
#include "core/db/mariadb_bulk.h"
#include "core/db/mariadb_rows.h"

namespace quarvo {

namespace {

class MotorSimples final : public MotorDoBanco {
public:
    explicit MotorSimples(Conexao& conexao) : conexao_(conexao) {}

    bool envioEmMassa() const override { return false; }
    bool lerLinhas(const QString&, const QVariantList&, const CadaLinhaLida&) override { return false; }
    void executarParaCadaLinha(const QString& sql, const QList<QVariantList>& linhas) override
    {
        conexao_.exigirLivre();
        // One prepared statement serves all the rows; just the bound values change.
        QSqlQuery q = conexao_.preparar(sql);
        for (const QVariantList& linha : linhas)
            conexao_.executarPreparada(q, linha);
    }
    bool cargaLocalPossivel() const override { return false; }
    bool carregarTexto(const QString&, const QStringList&, const QByteArray&, qsizetype) override { return false; }

private:
    Conexao& conexao_;
};

class MotorMariaDb final : public MotorDoBanco {
public:
    explicit MotorMariaDb(Conexao& conexao) : conexao_(conexao) {}

    bool envioEmMassa() const override { return true; }
    bool lerLinhas(const QString& sql, const QVariantList& valores, const CadaLinhaLida& cadaLinha) override
    {
        return lerLinhasMariaDb(conexao_.banco(), sql, valores, cadaLinha);
    }
    void executarParaCadaLinha(const QString& sql, const QList<QVariantList>& linhas) override
    {
        conexao_.exigirLivre();
        // Bounds the size of one execution: 12000 rows go as 5000, 5000 and 2000, and an empty
        // list sends nothing.
        constexpr qsizetype PorExecucao = 5000;
        for (qsizetype i = 0; i < linhas.size(); i += PorExecucao)
            executarEmMassa(conexao_.banco(), sql, linhas.mid(i, PorExecucao));
    }
    bool cargaLocalPossivel() const override { return !cargaLocalRecusada_; }
    bool carregarTexto(const QString& tabela, const QStringList& colunas, const QByteArray& texto, qsizetype linhas) override
    {
        conexao_.exigirLivre();
        if (cargaLocalRecusada_)
            return false;
        // A refusal lasts as long as the engine, sparing later calls the round trip. An exception
        // skips the assignment, so a failed load does not count as a refusal.
        cargaLocalRecusada_ = carregarLocal(conexao_.banco(), tabela, colunas, texto, linhas) == ResultadoCarga::Recusada;
        return !cargaLocalRecusada_;
    }

private:
    Conexao& conexao_;
    bool cargaLocalRecusada_ = false;
};

} // namespace

bool MotorDoBanco::carregarLinhas(const QString& tabela, const QStringList& colunas, const QList<QVariantList>& linhas)
{
    // Checked before the conversion, so no text is built for a load that cannot run.
    if (!cargaLocalPossivel())
        return false;
    return carregarTexto(tabela, colunas, textoDeCargaLocal(linhas, colunas.size()), linhas.size());
}

std::unique_ptr<MotorDoBanco> escolherMotor(Conexao& conexao, bool emMassa)
{
    // The client library is asked last, once the connection is known to be open.
    if (emMassa && conexao.aberta() && suportaExecucaoEmMassa(conexao.banco()))
        return std::make_unique<MotorMariaDb>(conexao);
    return std::make_unique<MotorSimples>(conexao);
}

} // namespace quarvo
