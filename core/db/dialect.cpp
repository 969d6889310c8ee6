#include "dialect.h"

#include "../errors.h"

#include <QRegularExpression>

namespace quarvo {

namespace {

const QString Nolock = QStringLiteral("with (nolock)");

class DialetoMySQL final : public Dialeto {
public:
    TipoBanco tipo() const override { return TipoBanco::MySQL; }
    QString hintNolock() const override { return {}; }
    QString ajustarNolock(const QString& sql) const override { return SubstituirTexto(Nolock, {}, sql); }
    QString converterMinusculas(const QString& sql) const override { return sql.toLower(); }
    QString consultaDigestSenha() const override { return QStringLiteral("select SHA1(:senha) as senha"); }
    QString digestSenha(const QString& p) const override { return QStringLiteral("SHA1(:%1)").arg(p); }
    QString consultaExistenciaBanco() const override
    {
        return QStringLiteral("select schema_name from information_schema.schemata where schema_name like :nome");
    }
    QString padraoExistenciaBanco(const QString& nome) const override { return nome; }
    QString citar(const QString& nome) const override { return QLatin1Char('`') + nome + QLatin1Char('`'); }
    QString comandoIsolamento() const override
    {
        return QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    }
    QString primeirasLinhas(const QString& resto, int limite) const override
    {
        return QStringLiteral("select %1 limit %2").arg(resto).arg(limite);
    }
    QString diaComoTexto(const QString& coluna) const override { return QStringLiteral("left(%1, 10)").arg(coluna); }
    QString textoDia(const QDate& dia) const override { return dia.toString(QStringLiteral("yyyy-MM-dd")); }
    QString consultaLarguraColuna() const override
    {
        return QStringLiteral("select character_maximum_length from information_schema.columns "
                              "where table_schema = database() and table_name = :tabela and column_name = :coluna");
    }
    QString driverQt() const override { return QStringLiteral("QMYSQL"); }
    int maximoParametros() const override { return 65535; }
};

class DialetoSqlServer final : public Dialeto {
public:
    TipoBanco tipo() const override { return TipoBanco::SqlServer; }
    QString hintNolock() const override { return QStringLiteral(" with (nolock) "); }
    QString ajustarNolock(const QString& sql) const override { return sql; }
    QString converterMinusculas(const QString& sql) const override { return sql; }
    QString consultaDigestSenha() const override
    {
        return QStringLiteral("select %1 as senha").arg(digestSenha(QStringLiteral("senha")));
    }
    // The digest of the password's 8-bit bytes, as a varchar literal gives it:
    // a parameter bound as Unicode would otherwise hash UTF-16.
    QString digestSenha(const QString& p) const override
    {
        return QStringLiteral("HashBytes('MD5', convert(varchar(8000), :%1))").arg(p);
    }
    QString consultaExistenciaBanco() const override
    {
        return QStringLiteral("select name from sys.databases where name like :nome");
    }
    QString padraoExistenciaBanco(const QString& nome) const override { return nome + QLatin1Char('%'); }
    QString citar(const QString& nome) const override { return QLatin1Char('[') + nome + QLatin1Char(']'); }
    QString comandoIsolamento() const override { return QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"); }
    QString primeirasLinhas(const QString& resto, int limite) const override
    {
        return QStringLiteral("select top %2 %1").arg(resto).arg(limite);
    }
    QString diaComoTexto(const QString& coluna) const override { return QStringLiteral("convert(varchar(10), %1, 111)").arg(coluna); }
    QString textoDia(const QDate& dia) const override { return dia.toString(QStringLiteral("yyyy/MM/dd")); }
    QString consultaLarguraColuna() const override
    {
        return QStringLiteral("select character_maximum_length from information_schema.columns "
                              "where table_catalog = db_name() and table_name = :tabela and column_name = :coluna");
    }
    QString driverQt() const override { return QStringLiteral("QODBC"); }
    int maximoParametros() const override { return 2100; }
};

} // namespace

const Dialeto& Dialeto::de(TipoBanco tipo)
{
    static const DialetoMySQL mysql;
    static const DialetoSqlServer sqlServer;
    if (tipo == TipoBanco::MySQL)
        return mysql;
    return sqlServer;
}

QString Dialeto::comandoCriarBanco(const QString& nome) const
{
    if (!nomeValido(nome))
        throw Erro(QStringLiteral("Nome da base de dados inválido: \"%1\"").arg(nome));
    return QStringLiteral("create database ") + citar(nome);
}

QString Dialeto::comandoExcluirBanco(const QString& nome) const
{
    if (!nomeValido(nome))
        throw Erro(QStringLiteral("Nome da base de dados inválido: \"%1\"").arg(nome));
    return QStringLiteral("drop database ") + citar(nome);
}

bool Dialeto::nomeValido(const QString& nome)
{
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return padrao.match(nome).hasMatch();
}

QString SubstituirTexto(const QString& oQue, const QString& porQue, const QString& texto)
{
    if (oQue.isEmpty())
        return texto;
    QString resultado = texto;
    for (;;) {
        const qsizetype i = resultado.indexOf(oQue, 0, Qt::CaseInsensitive);
        if (i < 0)
            return resultado;
        resultado = resultado.left(i) + porQue + resultado.mid(i + oQue.size());
    }
}

} // namespace quarvo
