// The connection's strict binding, the transaction guard, the batch writer
// on both paths, the account statements, and the engines rolled back by an
// exception that is not the project's own.
#include "tests/core/query_rows.h"
#include "tests/core/sap_export_fixture.h"
#include "tests/core/test_database.h"
#include "tests/test_files.h"

#include "core/base/errors.h"
#include "core/collection/import.h"
#include "core/consistency/consistency_check.h"
#include "core/db/bulk_writer.h"
#include "core/db/read_rows.h"
#include "core/db/temporary_table.h"
#include "core/db/transaction.h"
#include "core/sapexport/sap_export.h"
#include "core/startup/sign_in.h"
#include "core/users/database_accounts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <stdexcept>

using namespace quarvo;

namespace {

// Runs against a real MariaDB server, mostly on a new, upgraded database for each test, where
// auto-commit is still on until the test turns it off. Many tests share one shape: write, provoke
// a failure, then end the transaction by hand and count. A commit after a failure exposes rows
// left pending, and a rollback after a confirmation shows that the rows had really been committed.
// Which write or read path runs depends on permitirEnvioEmMassa and on the server's local_infile
// setting; a test that switches the latter off reopens the connection while it is off.
class LigacaoEstrita : public ComBancoConfigurado {};

TEST(ConexaoCifrada, ComSslPedidoAConexaoECifradaESemEleNao)
{
    const QString ca = qEnvironmentVariable("QUARVO_TEST_DB_SSL_CA");
    // Stops the test here: with an empty path the second connection would be configured like the
    // first, and the failure would wrongly point at the encryption.
    ASSERT_FALSE(ca.isEmpty()) << "scripts/db-start gives the server a certificate";
    // Asks the server how it sees this session: SSL_CIPHER is empty on a plain one. A query
    // without rows gives an empty string too, so the encrypted connection below also shows that
    // the variable can be read.
    const auto cifra = [](Conexao& c) {
        return linhasDaConsulta(c,
                                QStringLiteral("select variable_value from information_schema.session_status "
                                               "where variable_name = 'SSL_CIPHER'"))
            .value(0);
    };
    ParametrosConexao p = servidorDeTeste();
    Conexao simples(QStringLiteral("simples"));
    simples.abrir(p);
    EXPECT_TRUE(cifra(simples).isEmpty()) << "off unless asked for";

    // The CA path is the one difference from the connection above, so a cipher appearing now comes
    // from this setting.
    p.sslCa = ca;
    Conexao cifrada(QStringLiteral("cifrada"));
    cifrada.abrir(p);
    EXPECT_FALSE(cifra(cifrada).isEmpty());

    // Qt separates connect options with semicolons, so this text, passed on as it is, would become
    // two options: a CA path and a cipher.
    p.sslCa = QStringLiteral("/tmp/a;SSL_CIPHER=x");
    Conexao recusada(QStringLiteral("recusada"));
    EXPECT_THROW(recusada.abrir(p), Erro) << "a path cannot add driver options";
}

// The certificate names 127.0.0.1, and the server listens on 127.0.0.2 too:
// a chain the CA vouches for is not enough, it must name the address the
// configuration gives.
TEST(ConexaoCifrada, CertificadoQueNaoNomeiaOServidorERecusado)
{
    ParametrosConexao p = servidorDeTeste();
    p.sslCa = qEnvironmentVariable("QUARVO_TEST_DB_SSL_CA");
    p.host = QStringLiteral("127.0.0.2");
    Conexao semCifra(QStringLiteral("sem_cifra"));
    // The same address without the CA. If this opens, the refusal below comes from the certificate
    // and not from an address nobody listens on.
    ParametrosConexao simples = p;
    simples.sslCa.clear();
    ASSERT_NO_THROW(semCifra.abrir(simples)) << "the address reaches the server";

    Conexao outroNome(QStringLiteral("outro_nome"));
    try {
        outroNome.abrir(p);
        ADD_FAILURE() << "connected to a server whose certificate names another address";
    } catch (const Erro& erro) {
        // The whole message is compared, with the address in it, so that a general connection
        // error does not pass for the name check.
        EXPECT_EQ(erro.mensagem(), mensagemCertificadoDeOutroServidor(QStringLiteral("127.0.0.2")));
    }
    // The exception is not enough: a check made after the handshake could throw and still leave a
    // usable session behind.
    EXPECT_FALSE(outroNome.banco().isOpen());
}

TEST_F(LigacaoEstrita, MarcadorSemValorOuValorSemMarcadorFalhamDandoONome)
{
    struct Caso {
        const char* sql;
        QVariantMap valores;
        const char* erro;
    };
    // A marker without a value, a value without a marker, and a marker inside quotes. In the
    // third, ':naoemarcador' is plain text to SQL, so its value has nowhere to go and is reported
    // just like :sobra in the second.
    const QList<Caso> casos = {
        {"select idunidade from tbunidade where idunidade = :pid and idempresa = :pempresa", {{"pid", 1}}, ":pempresa"},
        {"select idunidade from tbunidade where idunidade = :pid", {{"pid", 1}, {"sobra", 2}}, ":sobra"},
        {"select idunidade from tbunidade where nomeunidade = ':naoemarcador'", {{"naoemarcador", 1}}, ":naoemarcador"},
    };
    for (const Caso& c : casos) {
        try {
            conexao.executar(QString::fromLatin1(c.sql), c.valores);
            ADD_FAILURE() << c.sql;
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromLatin1(c.erro))) << e.mensagem().toStdString();
        }
    }
    // A NULL on purpose, names in another case and a repeated marker are fine.
    QSqlQuery q = conexao.executar(QStringLiteral("select count(*) from tbunidade where (:P is null and :p is null) or idunidade = :p"),
                                   {{QStringLiteral("p"), QVariant()}});
    ASSERT_TRUE(q.next());
    // With p null the bracketed part is true for each row, so the count is the one unit that a new
    // database holds. One value under the name p has served :P and both uses of :p.
    EXPECT_EQ(q.value(0).toInt(), 1);

    // Two markers: one value and three values are both refused, and the same prepared query must
    // still work afterwards, giving 1 + 2 = 3.
    QSqlQuery preparada = conexao.preparar(QStringLiteral("select ? + ?"));
    EXPECT_THROW(conexao.executarPreparada(preparada, {1}), ErroBanco);
    EXPECT_THROW(conexao.executarPreparada(preparada, {1, 2, 3}), ErroBanco);
    conexao.executarPreparada(preparada, {1, 2});
    ASSERT_TRUE(preparada.next());
    EXPECT_EQ(preparada.value(0).toInt(), 3);
}

class GuardaDeTransacao : public ComBancoConfigurado {
protected:
    // Reads through the connection under test, so pending rows are counted too. A test that wants
    // to know what was committed has to end the transaction before calling this.
    int unidades() { return linhasDaConsulta(conexao, QStringLiteral("select idunidade from tbunidade")).size(); }
};

TEST_F(GuardaDeTransacao, ConfirmaOuDesfazQualquerQueSejaAExcecao)
{
    conexao.definirAutoCommit(false);
    const int antes = unidades();
    auto inserir = [&] {
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (:e, :n)"),
                         {{QStringLiteral("e"), 1}, {QStringLiteral("n"), QStringLiteral("NOVA")}});
    };
    try {
        Transacao t(conexao);
        inserir();
        throw std::runtime_error("not the project's own");
    } catch (const std::runtime_error&) {
    }
    try {
        Transacao t(conexao);
        inserir();
        // An int has no exception base class, so this case fails if the guard undoes its work only
        // for exceptions of known types.
        throw 42;
    } catch (int) {
    }
    // Makes permanent whatever the two guards may have left pending: had neither undone its
    // insert, the count would be antes + 2.
    conexao.commit();
    EXPECT_EQ(unidades(), antes);

    {
        Transacao t(conexao);
        inserir();
        t.confirmar();
    }
    // Discards what is still pending, so the new row is counted only if confirmar() really
    // committed it.
    conexao.rollback();
    EXPECT_EQ(unidades(), antes + 1);
}

TEST_F(GuardaDeTransacao, DepoisDeUmComandoQueConfirmaSozinhoAindaDesfaz)
{
    conexao.definirAutoCommit(false);
    const int antes = unidades();
    conexao.executarDireto(QStringLiteral("create table qualquer (n int)")); // ends the open transaction on the server
    try {
        // The guard opens after the server has ended the earlier transaction. If it counted on
        // that one being open, its insert could outlive the exception and the commit below would
        // keep it, giving antes + 1.
        Transacao t(conexao);
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (1, 'NOVA')"));
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    conexao.commit();
    EXPECT_EQ(unidades(), antes);
}

// Guards inside guards: whatever the inner one does, only the outermost
// decides what is committed.
TEST_F(GuardaDeTransacao, GuardaInternaNaoConfirmaNemDesfazOTrabalhoDaExterna)
{
    conexao.definirAutoCommit(false);
    const int antes = unidades();
    auto inserir = [&](const char* nome) {
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (1, :n)"),
                         {{QStringLiteral("n"), QString::fromLatin1(nome)}});
    };
    // The escaped underscore makes LIKE match a real one, which limits the result to the rows of
    // this test. Sorting by name gives the list compared at the end a fixed order.
    auto nomes = [&] {
        return linhasDaConsulta(conexao, QStringLiteral("select nomeunidade from tbunidade where nomeunidade like 'N\\_%' order by nomeunidade"));
    };

    // An inner guard that confirms keeps its work pending: the outer unwinds all.
    try {
        Transacao externa(conexao);
        inserir("N_EXTERNA");
        {
            Transacao interna(conexao);
            // externa() tells a guard whether it is the outermost; this one was opened inside
            // another.
            EXPECT_FALSE(interna.externa());
            inserir("N_INTERNA");
            interna.confirmar();
        }
        throw std::runtime_error("outer fails");
    } catch (const std::runtime_error&) {
    }
    // Counted without ending the transaction first: pending rows would show here as well, so
    // equality means that both rows are gone, the confirmed inner one included.
    EXPECT_EQ(unidades(), antes);

    // An inner guard that unwinds undoes only its own rows.
    {
        Transacao externa(conexao);
        // Written before the inner guard opens, so it must survive when that guard unwinds.
        inserir("N_ANTES");
        try {
            Transacao interna(conexao);
            inserir("N_DESFEITA");
            throw std::runtime_error("inner fails");
        } catch (const std::runtime_error&) {
        }
        {
            Transacao recomecada(conexao);
            inserir("N_PRIMEIRA");
            // Drops N_PRIMEIRA but leaves the guard open: N_DEPOIS still belongs to it, and
            // confirmar() must still work after the restart.
            recomecada.desfazerERecomecar();
            inserir("N_DEPOIS");
            recomecada.confirmar();
        }
        inserir("N_FIM");
        externa.confirmar();
    }
    conexao.rollback();
    // Of the six names, N_DESFEITA went with its guard and N_PRIMEIRA with the restart; N_EXTERNA
    // and N_INTERNA were lost in the first part. That so many as three survive the rollback shows
    // that the outer guard committed them.
    EXPECT_EQ(nomes(), (QStringList{QStringLiteral("N_ANTES"), QStringLiteral("N_DEPOIS"), QStringLiteral("N_FIM")}));
}

TEST_F(GuardaDeTransacao, ComGuardaAbertaCommitDiretoEComandoQueConfirmaSozinhoSaoRecusados)
{
    conexao.definirAutoCommit(false);
    const int antes = unidades();
    {
        Transacao t(conexao);
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (1, 'NOVA')"));
        // A direct commit or rollback, or a statement that commits by itself, would end the
        // transaction beneath the guard and take the decision out of its hands.
        EXPECT_THROW(conexao.commit(), Erro);
        EXPECT_THROW(conexao.rollback(), Erro);
        EXPECT_THROW(conexao.executarForaDeTransacao(QStringLiteral("create table qualquer (n int)")), Erro);
        // Shows that the create was refused before the server ran it. Had it run, its implicit
        // commit would also have saved the insert.
        EXPECT_TRUE(linhasDaConsulta(conexao, QStringLiteral("show tables like 'qualquer'")).isEmpty());
    }
    // The guard ended without confirming and must still leave the count at zero; otherwise the
    // commit on the next line would be refused as well.
    EXPECT_EQ(conexao.guardasAbertas(), 0);
    conexao.commit();
    EXPECT_EQ(unidades(), antes) << "the refused statements committed nothing of the guard's work";
    // The very statement refused above now passes, so the refusal depends on an open guard and not
    // on the text of the statement.
    EXPECT_NO_THROW(conexao.executarForaDeTransacao(QStringLiteral("create table qualquer (n int)")));
}

// The server drops the whole transaction under an inner guard (as after a
// deadlock): the outer guard may go on, but must not commit half of it.
TEST_F(GuardaDeTransacao, TransacaoPerdidaNaGuardaInternaNaoDeixaAExternaConfirmarMetade)
{
    conexao.definirAutoCommit(false);
    const int antes = unidades();
    try {
        Transacao externa(conexao);
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (1, 'ANTES')"));
        try {
            Transacao interna(conexao);
            // Sent as plain SQL because conexao.rollback() is refused while a guard is open. On
            // the server the row ANTES, which belongs to the outer guard, is gone too.
            conexao.executarDireto(QStringLiteral("rollback")); // what the server does to a deadlock's victim
            throw std::runtime_error("deadlock");
        } catch (const std::runtime_error&) {
        }
        // Committing now would keep DEPOIS without ANTES. The handler below covers both this
        // statement and confirmar(), whichever of them reports the loss.
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (1, 'DEPOIS')"));
        externa.confirmar();
        ADD_FAILURE() << "committed after the transaction was lost";
    } catch (const ErroBanco& erro) {
        // The exact message tells a recognised loss of the transaction apart from another database
        // error.
        EXPECT_EQ(erro.mensagem(), MensagemTransacaoPerdida);
    }
    conexao.rollback();
    EXPECT_EQ(unidades(), antes);
    // The next operation starts clean.
    {
        // The lost state must not stick to the connection: a new outermost guard has to be able to
        // commit again.
        Transacao t(conexao);
        conexao.executar(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (1, 'NOVA')"));
        t.confirmar();
    }
    EXPECT_EQ(unidades(), antes + 1);
}

class GravadorEmLotesNoBanco : public ComBancoConfigurado {};

// The local load where the server allows it, with every value that needs
// escaping, and the same rows by array binding where it does not.
TEST_F(GravadorEmLotesNoBanco, CargaLocalGuardaOsValoresComoSaoEVoltaAoEnvioLigadoSemElaNoServidor)
{
    conexao.definirAutoCommit(false);
    // The automatic id records the order in which rows reached the table, which n alone could not
    // prove.
    conexao.executarDireto(QStringLiteral("create table lote (id int auto_increment primary key, n int, texto varchar(20), nulo int)"));
    // Tab, line feed, backslash and \N all have a meaning in the text format of a local load:
    // field end, line end, escape and null. Here they are plain data and must come back unchanged,
    // as must the carriage return, the empty text and the zero character.
    const QStringList textos = {
        QStringLiteral("a\tb"), QStringLiteral("linha\nnova"),          QStringLiteral("barra\\N"), QStringLiteral("\\N"), QStringLiteral("ção\r"),
        QStringLiteral(""),     QString(QChar(0)) + QStringLiteral("z")};
    // Row by row, or a few rows and then the rest as one prepared batch,
    // which must land after them (the ids follow the order of adding).
    auto gravarEConferir = [&](bool emLote) {
        conexao.executarDireto(QStringLiteral("delete from lote"));
        GravadorEmLotes g(conexao, QStringLiteral("lote"), {QStringLiteral("n"), QStringLiteral("texto"), QStringLiteral("nulo")},
                          CargaLocal::Permitida);
        LoteDeLinhas lote;
        // Five rows more than one batch. Row by row, that gives a full batch and a remainder; with
        // emLote, rows 0 to 4 wait in the writer while the prepared batch takes exactly
        // LinhasPorLote rows.
        for (int i = 0; i < GravadorEmLotes::LinhasPorLote + 5; ++i) {
            // Odd rows carry a null in the last column. Row 3 is the telling one: its text is the
            // two characters \N and its nulo is a real null, and the two must not be confused.
            const QVariantList linha{i, textos[i % textos.size()], i % 2 ? QVariant() : QVariant(i)};
            if (emLote && i >= 5)
                lote.linhas.append(linha);
            else
                g.adicionar(linha);
        }
        if (emLote) {
            // Builds the load text ahead of handing the batch over; 3 is the number of values in
            // each row. The batch is then moved into the writer, so lote is not to be used after
            // that.
            prepararTextoDeCarga(lote, 3);
            g.adicionar(std::move(lote));
        }
        g.concluir();
        // Deleting rows does not restart auto_increment, so ids are higher on a second run. They
        // serve for sorting only, and n is what gets compared with the position.
        QSqlQuery q = conexao.executar(QStringLiteral("select n, texto, nulo from lote order by id"));
        int i = 0;
        for (; q.next(); ++i) {
            ASSERT_EQ(q.value(0).toInt(), i);
            EXPECT_EQ(q.value(1).toString(), textos[i % textos.size()]) << i;
            EXPECT_EQ(q.value(2).isNull(), i % 2 == 1) << i;
        }
        EXPECT_EQ(i, GravadorEmLotes::LinhasPorLote + 5);
    };
    gravarEConferir(false);
    gravarEConferir(true);

    // Applies to the whole server until the end of the test, when its destructor allows local
    // loads again, even if a check has failed.
    const SemCargaLocal semCargaLocal(banco.admin());
    // Opens a new session while local loads are refused, to the same database and its table lote.
    // Auto-commit has to be turned off again for it.
    conexao.abrir(banco.parametros());
    conexao.definirAutoCommit(false);
    gravarEConferir(false);
    gravarEConferir(true);
}

// A local load turns a value too long for its column into a warning: it
// must still fail, and nothing of it stay.
TEST_F(GravadorEmLotesNoBanco, CargaLocalComAvisoFalhaComOTextoDoServidor)
{
    conexao.definirAutoCommit(false);
    conexao.executarDireto(QStringLiteral("create table lote (n int, texto varchar(3))"));
    // The guard is declared before the writer, so on an exception the writer is destroyed first
    // and the guard undoes the rows afterwards. The first row is valid and the second is the one
    // under test.
    const auto gravar = [&](const QVariantList& ultima) {
        Transacao t(conexao);
        GravadorEmLotes g(conexao, QStringLiteral("lote"), {QStringLiteral("n"), QStringLiteral("texto")}, CargaLocal::Permitida);
        g.adicionar({1, QStringLiteral("abc")});
        g.adicionar(ultima);
        g.concluir();
        t.confirmar();
    };
    // Four characters for varchar(3), then a letter for an int column. Each case names the column
    // that the error text has to mention.
    const std::pair<QVariantList, QString> casos[] = {{{2, QStringLiteral("abcd")}, QStringLiteral("texto")},
                                                      {{QStringLiteral("x"), QStringLiteral("ab")}, QStringLiteral("n")}};
    for (const auto& [ultima, coluna] : casos) {
        SCOPED_TRACE(coluna.toStdString());
        try {
            gravar(ultima);
            ADD_FAILURE() << "a load with a warning was accepted";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.mensagem().contains(coluna)) << e.mensagem().toStdString();
        }
        // The valid row (1, 'abc') must be gone as well: a count of 1 would mean that half of the
        // load had stayed.
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from lote")), QStringList{QStringLiteral("0")});
    }
}

TEST_F(GravadorEmLotesNoBanco, LinhasEmOrdemEmLotesCheiosEParciaisELarguraErradaRecusada)
{
    conexao.definirAutoCommit(false);
    conexao.executarDireto(QStringLiteral("create table lote (n int, texto varchar(10), nulo int)"));
    // Nothing at all, a partial batch, one exactly full, and two full ones with 7 rows left over.
    // The first and third check that concluir() copes with no remainder to send.
    for (const int linhas : {0, 1, GravadorEmLotes::LinhasPorLote, 2 * GravadorEmLotes::LinhasPorLote + 7}) {
        SCOPED_TRACE(linhas);
        conexao.executarDireto(QStringLiteral("delete from lote"));
        GravadorEmLotes g(conexao, QStringLiteral("lote"), {QStringLiteral("n"), QStringLiteral("texto"), QStringLiteral("nulo")});
        for (int i = 0; i < linhas; ++i)
            g.adicionar({i, QStringLiteral("t%1").arg(i), QVariant()});
        g.concluir();
        EXPECT_EQ(g.total(), linhas);
        const QStringList lidas = linhasDaConsulta(conexao, QStringLiteral("select n, texto, nulo from lote order by n"));
        ASSERT_EQ(lidas.size(), linhas);
        if (linhas > 0) {
            EXPECT_EQ(lidas.first(), QStringLiteral("0|t0|NULL"));
            // Both %1 take the same number. For a single row this is 0|t0|NULL again, the same as
            // the first.
            EXPECT_EQ(lidas.last(), QStringLiteral("%1|t%1|NULL").arg(linhas - 1));
        }
    }
    GravadorEmLotes g(conexao, QStringLiteral("lote"), {QStringLiteral("n"), QStringLiteral("texto"), QStringLiteral("nulo")});
    // The width is checked on adding, against the three columns given to the constructor, and a
    // refused row does not count in total().
    EXPECT_THROW(g.adicionar({1, 2}), Erro);
    EXPECT_THROW(g.adicionar({1, 2, 3, 4}), Erro);
    EXPECT_EQ(g.total(), 0);
    // A table name cannot be bound as a value and has to stand in the statement itself, so the
    // constructor refuses text that is not a plain name.
    EXPECT_THROW(GravadorEmLotes(conexao, QStringLiteral("lote; drop table x"), {QStringLiteral("n")}), Erro);
}

TEST_F(GravadorEmLotesNoBanco, ValorQueNaoCabeNaColunaTrazOTextoDoServidor)
{
    conexao.definirAutoCommit(false);
    conexao.executarDireto(QStringLiteral("create table lote (texto varchar(3))"));
    GravadorEmLotes g(conexao, QStringLiteral("lote"), {QStringLiteral("texto")});
    g.adicionar({QStringLiteral("abc")});
    // Adding stays outside the try block: the value is accepted here, and the error is expected
    // from concluir(), when the waiting rows are sent.
    g.adicionar({QStringLiteral("abcd")});
    try {
        g.concluir();
        ADD_FAILURE() << "a value too long was accepted";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("texto"))) << e.mensagem().toStdString();
    }
}

// Turns each field into null flag/integer/[text], with an n behind it when the text is a null
// string. Two reads can then be compared as plain lists, including how each converts the same
// value to a number.
class LeituraDeLinhas : public ComBancoConfigurado {
protected:
    // Every value of every row as the reader gives it: null, integer, text.
    QStringList lidas(const QString& sql, const QVariantList& valores, int colunas)
    {
        QStringList saida;
        conexao.lerLinhas(sql, valores, [&](const LinhaLida& l) {
            QStringList campos;
            for (int c = 0; c < colunas; ++c) {
                const QString texto = l.texto(c);
                // Long texts by their size and digest, so a failure stays readable.
                const QString visto = texto.size() > 40 ? QStringLiteral("%1 chars %2").arg(texto.size()).arg(qHash(texto)) : texto;
                // Text and null mark are filled in by one arg call, so a percent sign and digit
                // inside the text are not taken for another place to fill.
                campos << QStringLiteral("%1/%2/[%3]%4").arg(l.nulo(c)).arg(l.inteiro(c)).arg(visto, texto.isNull() ? "n" : "");
            }
            saida << campos.join(QLatin1Char('|'));
        });
        return saida;
    }
};

// The rows streamed from MariaDB's client library convert their values as
// QSqlQuery does: the same read both ways gives the same values.
TEST_F(LeituraDeLinhas, ValoresIguaisAosDaConsultaDoQt)
{
    conexao.executarDireto(
        QStringLiteral("create table valores (id int primary key, n int null, g bigint unsigned null, c char(2) null, t varchar(20) null, "
                       "longo text null, d datetime null)"));
    const QString longo = QString(3000, QLatin1Char('x')) + QStringLiteral("ção");
    QSqlQuery q = conexao.preparar(QStringLiteral("insert into valores values (?, ?, ?, ?, ?, ?, ?)"));
    // Values on which two readers could differ: a negative, the largest unsigned 64-bit number,
    // digits with blanks or letters around them, a no-break space, null beside empty text. Row 5
    // holds 6006 characters and row 6 a short text, which must not carry remains of the long one.
    const QList<QVariantList> linhas = {
        {1, -7, QVariant(), QStringLiteral("IT"), QStringLiteral(" 12 "), QStringLiteral("curto"), QDateTime(QDate(2026, 3, 1), QTime(6, 5, 4))},
        {2, QVariant(), QVariant(qulonglong(18446744073709551615ULL)), QStringLiteral("F "), QStringLiteral("12abc"), longo, QVariant()},
        {3, 0, 5, QVariant(), QStringLiteral("ção"), QString(), QVariant()},
        {4, 2147483647, 0, QStringLiteral(""), QString(QString(QChar(0xA0)) + QStringLiteral("42")), QStringLiteral(""), QVariant()},
        {5, 1, 1, QStringLiteral("x"), QStringLiteral(""), QString(longo + longo), QVariant()},
        {6, 2, 2, QStringLiteral("y"), QStringLiteral("-3"), QStringLiteral("depois do longo"), QVariant()},
    };
    for (const QVariantList& linha : linhas)
        conexao.executarPreparada(q, linha);
    // The date is turned into text by the server because the reader takes integer and text columns
    // only. A null in t would drop its row from t <> ?, so each row has a value there.
    const QString sql =
        QStringLiteral("select id, n, g, c, t, longo, date_format(d, '%Y%m%d%H%i%s') from valores where id >= ? and t <> ? order by id");
    const QVariantList valores{1, QStringLiteral("nenhum")};

    // Switches the same call between the two readers: streaming when allowed, QSqlQuery when not.
    conexao.permitirEnvioEmMassa(true);
    const QStringList streamed = lidas(sql, valores, 7);
    conexao.permitirEnvioEmMassa(false);
    const QStringList doQt = lidas(sql, valores, 7);
    ASSERT_EQ(doQt.size(), linhas.size());
    EXPECT_EQ(streamed, doQt);
    // Equal lists could still share a mistake, so fixed results are checked too. 2026-03-01
    // 06:05:04 becomes 20260301060504, which does not fit in 32 bits, so the integer has to be
    // read as 64 bits.
    EXPECT_TRUE(doQt[0].endsWith(QStringLiteral("|0/20260301060504/[20260301060504]"))) << doQt[0].toStdString();
    EXPECT_TRUE(doQt[1].contains(QStringLiteral("|0/0/[%1 chars %2]").arg(longo.size()).arg(qHash(longo)))) << "the long text whole";

    // A part of the ids per statement, every row read once.
    conexao.permitirEnvioEmMassa(true);
    QVariantList ids;
    for (int i = 0; i < 2500; ++i)
        ids << i % 7;
    int lidasEmPartes = 0;
    conexao.lerLinhasEmPartes(QStringLiteral("select id from valores where id > ? and id in (%1)"), ids, {1},
                              [&](const LinhaLida&) { ++lidasEmPartes; });
    // The 2500 ids go out in three statements, and each part repeats the values 0 to 6. With id >
    // 1, rows 2 to 6 match, once per statement however often an id is repeated within it: 3 times
    // 5 rows.
    EXPECT_EQ(lidasEmPartes, 3 * 5);
}

TEST_F(LeituraDeLinhas, ErrosDoServidorEColunaQueNaoEInteiroNemTexto)
{
    conexao.permitirEnvioEmMassa(true);
    conexao.executarDireto(QStringLiteral("create table valores (id int, d datetime, x decimal(5, 2))"));
    conexao.executarDireto(QStringLiteral("insert into valores values (1, now(), 1.5)"));
    const auto nada = [](const LinhaLida&) {};
    try {
        conexao.lerLinhas(QStringLiteral("select nenhuma from valores"), {}, nada);
        ADD_FAILURE() << "an unknown column was read";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("nenhuma"))) << e.mensagem().toStdString();
        // 1054 is the server's number for an unknown column, so the error code must come through
        // along with the text.
        EXPECT_EQ(e.codigo(), QStringLiteral("1054"));
    }
    EXPECT_THROW(conexao.lerLinhas(QStringLiteral("select id from valores where id = ?"), {}, nada), ErroBanco);
    // A datetime and a decimal are refused, not converted in some approximate way. The id in front
    // is readable, so the refusal is due to the second column.
    for (const QString& coluna : {QStringLiteral("d"), QStringLiteral("x")})
        EXPECT_THROW(conexao.lerLinhas(QStringLiteral("select id, %1 from valores").arg(coluna), {}, nada), Erro) << coluna.toStdString();
    // The connection is still usable after each refusal.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from valores")), QStringList{QStringLiteral("1")});
}

class TabelaTemporariaNoBanco : public ComBancoConfigurado {};

// A million ids outgrow the server's default size limit of an in-memory
// table: the table is sized for them. Without local loads it takes nothing
// and leaves nothing behind.
TEST_F(TabelaTemporariaNoBanco, TomaUmMilhaoDeIdsESemCargaLocalNadaFica)
{
    conexao.permitirEnvioEmMassa(true);
    QList<int> ids;
    for (int i = 1'000'000; i > 0; --i)
        ids << i * 3;
    // Repeats two ids already in the list, which makes 1,000,002 entries for a primary key column.
    // The load has to drop the repeats instead of failing, hence exactly 1000000 rows from 3 to
    // 3000000.
    ids << 3 << 6;
    {
        // The number of ids is given at creation because the table is sized then, before the load
        // begins.
        TabelaTemporaria tabela(conexao, QStringLiteral("ids_teste"), QStringLiteral("(idcoleta int not null primary key)"), ids.size());
        ASSERT_TRUE(tabela.criada());
        ASSERT_TRUE(tabela.carregarIds(QStringLiteral("idcoleta"), ids));
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*), min(idcoleta), max(idcoleta) from ids_teste")),
                  QStringList{QStringLiteral("1000000|3|3000000")});
    }
    // A temporary table belongs to its session, so it must be looked for on this same connection;
    // another would not see it in either case.
    EXPECT_THROW(conexao.executarDireto(QStringLiteral("select 1 from ids_teste")), ErroBanco) << "dropped at the end of its scope";

    const SemCargaLocal semCargaLocal(banco.admin());
    conexao.abrir(banco.parametros());
    // The first round finds out about the refusal: the table is created and the load returns
    // false. The second relies on what the connection remembers, and creates no table.
    for (int vez = 0; vez < 2; ++vez) {
        {
            TabelaTemporaria recusada(conexao, QStringLiteral("ids_teste"), QStringLiteral("(idcoleta int not null primary key)"), 1);
            // A refused load is reported by the return value and not by an exception, so that a
            // caller can take another path.
            EXPECT_FALSE(recusada.carregarIds(QStringLiteral("idcoleta"), {1}));
            // Once the server has refused, the connection no longer tries.
            EXPECT_EQ(recusada.criada(), vez == 0);
        }
        EXPECT_THROW(conexao.executarDireto(QStringLiteral("select 1 from ids_teste")), ErroBanco);
    }
}

class ContasDoBanco : public ComBancoConfigurado {};

TEST_F(ContasDoBanco, SenhaComAspasEBarraEntraELoginComAspasOuEspacoERecusado)
{
    // Accounts belong to the whole server and not to one database. Part of the unique database
    // name keeps tests running side by side from sharing one.
    const QString login = QStringLiteral("conta_") + banco.nome().right(8);
    // Both kinds of quotes, a backslash and a space: signing in with it below works only if the
    // server stored exactly this text.
    const QString senha = QStringLiteral("a'b\\c \"d");
    AdministradorDeContas contas(conexao, {});
    CriarContaBanco(contas, login, senha);
    ConcederDireitosBanco(contas, banco.nome(), login, false, true, false, false);

    ParametrosConexao p = banco.parametros();
    p.usuario = login;
    p.senha = senha;
    {
        Conexao comoUsuario(QStringLiteral("comoUsuario"));
        comoUsuario.abrir(p);
        EXPECT_EQ(linhasDaConsulta(comoUsuario, QStringLiteral("select login from tbusuario")), QStringList{QStringLiteral("ADMINISTRADOR")});
        EXPECT_THROW(comoUsuario.executarDireto(QStringLiteral("delete from tbusuario")), ErroBanco) << "delete was not granted";
    }
    CriarContaBanco(contas, login, QStringLiteral("outra'\\")); // an account that exists gets the password
    {
        Conexao antiga(QStringLiteral("antiga"));
        // p still holds the first password, so this shows that it was replaced and no longer opens
        // the account.
        EXPECT_THROW(antiga.abrir(p), ErroBanco);
        p.senha = QStringLiteral("outra'\\");
        Conexao nova(QStringLiteral("nova"));
        EXPECT_NO_THROW(nova.abrir(p));
    }
    RemoverContaBanco(contas, login);
    // p now holds the current password, so the refusal comes from the removed account and not from
    // a stale password.
    Conexao removida(QStringLiteral("removida"));
    EXPECT_THROW(removida.abrir(p), ErroBanco);

    // Removal has to refuse these names just as creation does, since both put the login into a
    // statement. The empty name is among them.
    for (const char* ruim : {"o'brien", "com espaco", "a`b", "x@y", ""}) {
        EXPECT_THROW(CriarContaBanco(contas, QString::fromLatin1(ruim), senha), Erro) << ruim;
        EXPECT_THROW(RemoverContaBanco(contas, QString::fromLatin1(ruim)), Erro) << ruim;
    }
    // Looks in the server's own account table for the names with a quote or a space: refusing them
    // must not have left an account behind.
    EXPECT_TRUE(linhasDaConsulta(conexao, QStringLiteral("select user from mysql.user where user like 'o%brien' or user like 'com%'")).isEmpty());
}

// An exception that is not the project's own, thrown while an engine is
// half-way through its writes: the next commit writes nothing of the run.
class FalhaNoMeio : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        // The base has to run first: it configures the database, the connection and the session.
        // The session values are then set by hand because nobody signs in here.
        ComBancoConfigurado::SetUp();
        conexao.definirAutoCommit(false);
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        sessao.PastaSistema = pasta.path() + QLatin1Char('/');
    }
    // More than one batch, so that a failure ten steps before the end comes when a full batch can
    // already have gone to the server and there is something to undo.
    static constexpr int Muitos = GravadorEmLotes::LinhasPorLote + 1000;
};

TEST_F(FalhaNoMeio, ImportacaoNaoDeixaLinhasEMantemOArquivo)
{
    executarTodos(conexao,
                  {"insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (5, 'PRODUCAO', 'PR', 1)",
                   "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values (5, 1, 'C', 'OPERACAO', 5, 1)",
                   "insert into tboperacao (idoperacao, descricao, idunidade) values (30, 'COLHEITA', 1)"});
    // Saves the seed data first. Otherwise undoing the failed import could take it along, and the
    // zero count would prove little.
    conexao.commit();
    QByteArray conteudo;
    // Each turn adds two records, whose codes end in 5 and 30, the numbers of the map and the
    // operation inserted above.
    for (int i = 0; i < Muitos; ++i)
        conteudo += " 20260302063000 31 A0000000000005 000123\r\n 20260302063000 31 C0000000000030 000123\r\n";
    const QString arquivo = gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), conteudo);
    int encontrados = 0;
    QString codigo = QStringLiteral("000123");
    EXPECT_THROW(ImportarColeta(arquivo, conexao, sessao, codigo,
                                [&](const QString& linha) {
                                    // The counter moves only on lines that begin with Encontrei,
                                    // because && does not evaluate its right side otherwise. The
                                    // exception therefore comes at exactly the chosen record.
                                    if (linha.startsWith(QStringLiteral("Encontrei")) && ++encontrados == Muitos - 10)
                                        throw std::runtime_error("stop");
                                }),
                 std::runtime_error);
    // Stands for the next operation's commit: rows of the failed run that were still pending would
    // become permanent here and be counted.
    conexao.commit();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(QFile::exists(arquivo)) << "the file was not imported: it stays for another try";
}

TEST_F(FalhaNoMeio, ConsistenciaNaoApagaNemGravaNada)
{
    executarTodos(conexao,
                  {"insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1)",
                   "insert into tbveiculo (idveiculo, formapropriedade, idunidade) values ('V1', 'EP', 1)"});
    QList<QVariantList> inicios;
    // One start a minute, returning to midnight after a day: 75 gives 01:15, 1439 gives 23:59 and
    // 1440 gives 00:00 again. The date stays 2 March, so a one-day period finds them.
    for (int i = 0; i < Muitos; ++i)
        inicios.append({1, QStringLiteral("2026-03-02 %1:%2:00").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                        QStringLiteral("V1"), QStringLiteral("IT"), 1, QStringLiteral("N")});
    GravadorEmLotes g(conexao, QStringLiteral("tbcoleta"),
                      {QStringLiteral("idmapa"), QStringLiteral("datahora"), QStringLiteral("idveiculo"), QStringLiteral("tipocoleta"),
                       QStringLiteral("idunidade"), QStringLiteral("aprovado")});
    for (const QVariantList& l : inicios)
        g.adicionar(l);
    g.concluir();
    conexao.commit();
    const QList<int> ids = registrosDoPeriodo(conexao, sessao, QDate(2026, 3, 2), QDate(2026, 3, 2));
    ConsistirRegistros(conexao, sessao, ids); // every start without an end: a finding each
    // Gives the second run work to do: flags to set again and a tenth of the findings to write
    // again. Without this, a run that did write could end in the same state and go unnoticed.
    executarTodos(conexao, {"update tbcoleta set consistenciaok = null", "delete from tbconsistencia where idcoleta % 10 = 0"});
    conexao.commit();
    const QStringList antes = linhasDaConsulta(conexao, QStringLiteral("select idcoleta, consistencia from tbconsistencia order by idcoleta"));

    int passos = 0;
    Acompanhamento a;
    a.passo = [&] {
        // Counts the progress calls of the engine and throws from inside one, so the exception
        // passes through the engine while its writes are under way.
        if (++passos == Muitos - 10)
            throw std::runtime_error("stop");
    };
    EXPECT_THROW(ConsistirRegistros(conexao, sessao, ids, a), std::runtime_error);
    conexao.commit();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select idcoleta, consistencia from tbconsistencia order by idcoleta")), antes);
    // The flags were cleared before the run, so a single one set would betray a partial write that
    // the list of findings does not show.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where consistenciaok is not null")),
              QStringList{QStringLiteral("0")});
}

TEST_F(FalhaNoMeio, ExportacaoNaoDeixaLinhasDeStaging)
{
    referencia::gerarExportacao(conexao, 5, 12000, 40, 4);
    const Preparacao p = PrepararExportacao(conexao, sessao, {true, true, true}, {QDate(2026, 3, 1), QDate(2026, 3, 4), std::nullopt});
    QList<LinhaExportacao> linhas = p.linhas;
    int marcadas = 0;
    for (const LinhaExportacao& l : linhas)
        marcadas += l.marcada;
    // Guards the test itself: the failure comes at step marcadas - 10, which is then more than
    // LinhasPorLote + 90. With fewer marked rows, nothing might have been sent yet and the test
    // would pass without proving anything.
    ASSERT_GT(marcadas, GravadorEmLotes::LinhasPorLote + 100) << "a batch must have been written before the failure";
    // Taken after the preparation, so the comparison covers what the export itself writes.
    const QStringList antes = referencia::estadoExportado(conexao);

    int passos = 0;
    Acompanhamento a;
    a.passo = [&] {
        if (++passos == marcadas - 10)
            throw std::runtime_error("stop");
    };
    EXPECT_THROW(ExportarParaSap(conexao, sessao, linhas, a), std::runtime_error);
    conexao.commit();
    EXPECT_EQ(referencia::estadoExportado(conexao), antes);
}

} // namespace

TEST(ConexaoParada, ServidorMudoTerminaNoTempoLimite)
{
    // Listening is enough for the connection to be made; nothing ever answers.
    QTcpServer mudo;
    // Port 0 lets the system pick a free one. The system completes the connection for a listening
    // socket, and the client then waits for the greeting that a MariaDB server sends first.
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    ParametrosConexao p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = mudo.serverPort();
    p.usuario = QStringLiteral("ninguem");
    p.tempoLimite = 2;
    QElapsedTimer t;
    t.start();
    Conexao c(QStringLiteral("parada"));
    EXPECT_THROW(c.abrir(p), ErroBanco);
    // In milliseconds: wide enough for a slow machine after the two seconds asked for, yet clearly
    // below ten.
    EXPECT_LT(t.elapsed(), 6000) << "two seconds asked, not the ten of the connect time-out";
}

class LoginSemUsuarioDoBanco : public ComBancoConfigurado {};

TEST_F(LoginSemUsuarioDoBanco, UsuarioVazioOuIlegivelERecusadoComAChave)
{
    for (const char* valor : {"", "@@@"}) {
        // Overwrites one key in the settings written by SetUp. The rest stays as configured, so a
        // refusal can only come from this value.
        ini.gravarTexto(QStringLiteral("BANCO"), QStringLiteral("user"), QString::fromLatin1(valor));
        // Answers in place of the sign-in dialog with the same credentials each time it is asked.
        // The notice of a wrong password is ignored, since the exception decides the result.
        struct Pedido : PedidoDeLogin {
            std::optional<Credenciais> pedir() override { return Credenciais{QStringLiteral("ADMINISTRADOR"), QStringLiteral("BORLAVEX")}; }
            void senhaInvalida() override {}
        } pedido;
        try {
            EfetuarLogin(conexao, sessao, ini, pedido);
            ADD_FAILURE() << "signed in as the system's user";
        } catch (const Erro& erro) {
            // The message has to name the key to look at in the settings, which also tells this
            // refusal apart from a failed password.
            EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("chave user"))) << erro.mensagem().toStdString();
        }
    }
}
