/*
 * Supplies the SQL for creating, checking and changing the schema where MySQL and SQL Server
 * differ. DialetoDoEsquema::de picks one of two stateless objects by server kind, and the shared
 * methods ask its tipo() which Dialeto handles a database name. Everything is returned as text;
 * the caller runs it and binds :nome, :tabela and :coluna.
 */
#include "core/schema/schema_statements.h"

#include "core/db/dialect.h"

namespace quarvo {

namespace {

class EsquemaMySQL final : public DialetoDoEsquema {
public:
    QString consultaExistenciaBanco() const override
    {
        // No row means no such database. The second column is 0 when table names are case
        // sensitive (setting 0) and 1 otherwise; SQL Server's query returns a constant 1 there to
        // keep the same shape.
        return QStringLiteral("select schema_name, @@lower_case_table_names <> 0 from information_schema.schemata where schema_name = :nome");
    }
    QStringList colunasStatusSapRestritas() const override
    {
        // Written as table.column, the form comandoPermitirRejeicaoSap takes apart.
        return {QStringLiteral("tbhproducao.statusSap"), QStringLiteral("tbhmecanica.statussap")};
    }
    QString comandoCriarTabelaAlteracoes() const override
    {
        return QStringLiteral("create table tbcoletaalteracao (idalteracao int NOT NULL AUTO_INCREMENT, idcoleta int NOT NULL, "
                              "datahora datetime NOT NULL, login varchar(20) DEFAULT NULL, coluna varchar(30) NOT NULL, "
                              "valoranterior varchar(50) DEFAULT NULL, valornovo varchar(50) DEFAULT NULL, PRIMARY KEY (idalteracao))");
    }
    QString comandoCriarTabelaArquivos() const override
    {
        return QStringLiteral("create table tbcoletaarquivo (idarquivo int NOT NULL AUTO_INCREMENT, digest char(64) NOT NULL, "
                              "idunidade int DEFAULT NULL, idcoletor int DEFAULT NULL, datahora datetime NOT NULL, registros int DEFAULT NULL, "
                              "arquivo varchar(255) DEFAULT NULL, PRIMARY KEY (idarquivo))");
    }
    QString concessaoParaCriarTabelas(const QString& banco, const QString& usuario) const override
    {
        return QStringLiteral("GRANT CREATE, INDEX, DELETE ON `") + banco + QStringLiteral("`.* TO '") + usuario + QStringLiteral("'@'%';");
    }

protected:
    TipoBanco tipo() const override { return TipoBanco::MySQL; }
};

class EsquemaSqlServer final : public DialetoDoEsquema {
public:
    QString consultaExistenciaBanco() const override { return QStringLiteral("select name, 1 from sys.databases where name = :nome"); }
    // Empty because the status columns are char(1) on this server and accept 'E' as they are.
    QStringList colunasStatusSapRestritas() const override { return {}; }
    QString comandoCriarTabelaAlteracoes() const override
    {
        return QStringLiteral("create table tbcoletaalteracao (idalteracao int IDENTITY(1,1) NOT NULL, idcoleta int NOT NULL, "
                              "datahora datetime NOT NULL, login varchar(20) NULL, coluna varchar(30) NOT NULL, "
                              "valoranterior varchar(50) NULL, valornovo varchar(50) NULL, PRIMARY KEY (idalteracao))");
    }
    QString comandoCriarTabelaArquivos() const override
    {
        return QStringLiteral("create table tbcoletaarquivo (idarquivo int IDENTITY(1,1) NOT NULL, digest char(64) NOT NULL, "
                              "idunidade int NULL, idcoletor int NULL, datahora datetime NOT NULL, registros int NULL, "
                              "arquivo varchar(255) NULL, PRIMARY KEY (idarquivo))");
    }
    QString concessaoParaCriarTabelas(const QString& banco, const QString& usuario) const override
    {
        // Creating a table takes both CREATE TABLE in the database and ALTER on the schema. USE
        // comes first because the grants apply to the current database.
        return QStringLiteral("USE [") + banco + QStringLiteral("]; GRANT CREATE TABLE TO [") + usuario
            + QStringLiteral("]; GRANT ALTER, DELETE ON SCHEMA::dbo TO [") + usuario + QStringLiteral("];");
    }

protected:
    TipoBanco tipo() const override { return TipoBanco::SqlServer; }
};

} // namespace

const DialetoDoEsquema& DialetoDoEsquema::de(TipoBanco tipo)
{
    static const EsquemaMySQL mysql;
    static const EsquemaSqlServer sqlServer;
    // Kinds other than MySQL get SQL Server, whereas scriptCriacao falls back to MySQL; a new kind
    // needs a branch in both.
    if (tipo == TipoBanco::MySQL)
        return mysql;
    return sqlServer;
}

QString DialetoDoEsquema::comandoCriarBanco(const QString& nome) const
{
    // A database name cannot be a bound parameter, so it enters the text through exigirBanco.
    return QStringLiteral("create database ") + Dialeto::de(tipo()).exigirBanco(nome);
}

QString DialetoDoEsquema::comandoExcluirBanco(const QString& nome) const
{
    return QStringLiteral("drop database ") + Dialeto::de(tipo()).exigirBanco(nome);
}

QString DialetoDoEsquema::consultaTipoColuna() const
{
    // database() and column_type are MySQL's, which fits since only that dialect lists restricted
    // columns.
    return QStringLiteral("select column_type from information_schema.columns where table_schema = database() "
                          "and table_name = :tabela and column_name = :coluna");
}

QString DialetoDoEsquema::comandoPermitirRejeicaoSap(const QString& coluna) const
{
    const QString tabela = coluna.section(QLatin1Char('.'), 0, 0), nome = coluna.section(QLatin1Char('.'), 1);
    // MODIFY replaces the whole definition, so NOT NULL must be repeated or the column would
    // become nullable.
    return QStringLiteral("alter table %1 modify %2 enum('S','N','E') NOT NULL").arg(tabela, nome);
}

} // namespace quarvo
