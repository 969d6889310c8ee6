// Collection streams as the terminal sends them, decoded into the lines of
// the collection file; and the files and verdict at the end of a collection.
#include "devicelink/collection/collection_files.h"
#include "devicelink/collection/stream_decoder.h"
#include "tests/file_size_limit.h"
#include "tests/test_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>

using namespace vantilink;
using Situacao = ColetaDecodificada::Situacao;

namespace {

// Adjacent literals are joined by the compiler, so the tests write one field of the stream per
// line and pass the whole as one string.
QByteArray hex(const char* texto)
{
    return QByteArray::fromHex(texto);
}

// Appends the 24-bit count of 1-bits of everything before it.
QByteArray comChecksum(QByteArray fluxo)
{
    // For the stream 000007 303030313233 A000000012 3014 the bytes hold 3 + 16 + 4 + 4 = 27
    // one-bits, so 00 00 1B is appended.
    quint32 bits = 0;
    // std::popcount accepts only unsigned types, and char may be signed.
    for (char c : fluxo)
        bits += std::popcount(static_cast<unsigned char>(c));
    fluxo.append(char((bits >> 16) & 0xFF)).append(char((bits >> 8) & 0xFF)).append(char(bits & 0xFF));
    return fluxo;
}

// Highest byte first, as the lengths in the stream are written: 300 is 0x12C and gives 00 01 2C.
QByteArray tamanho24(quint32 n)
{
    return QByteArray(1, char((n >> 16) & 0xFF)) + char((n >> 8) & 0xFF) + char(n & 0xFF);
}

// The stream carries two-digit years, and 20 is the century put before them, so 10 becomes 2010.
// Passing it as a constant keeps the expected lines independent of the day the tests run.
ColetaDecodificada decodificar(const QByteArray& fluxo)
{
    return decodificarColeta(fluxo, 20);
}

TEST(Decodificador, ExemplosDoFormato)
{
    struct Caso {
        const char* nome;
        QByteArray fluxo;
        QByteArray linhas;
    };
    // A flat stream is a 3-byte length of the records, six bytes of terminal number, then the
    // records. In A000000012 3014 the first digit is the type, the second is ignored, eight digits
    // are the value, and the time has the minute first: 14:30. The top bit of the minute announces
    // a date, so B014 050310 is 14:30 on 5 March 2010. In the block cases the header number is six
    // bytes of 39, and each block has its own length and id before 3-byte codes.
    const Caso casos[] = {
        {"flat record without a date takes the zero date",
         hex("000007"
             "303030313233"
             "A000000012"
             "3014"),
         " 18991230143000 31 A0000000000012 000123\r\n"},
        {"flat record with a date; century from the current year",
         hex("00000A"
             "303030313233"
             "A000000012"
             "B014"
             "050310"),
         " 20100305143000 31 A0000000000012 000123\r\n"},
        {"type digits other than A B E F become F",
         hex("00001C"
             "303030313233"
             "C000000001"
             "0000"
             "B000000002"
             "0100"
             "E000000003"
             "0200"
             "1012345678"
             "0300"),
         " 18991230000000 31 F0000000000001 000123\r\n"
         " 18991230000100 31 B0000000000002 000123\r\n"
         " 18991230000200 31 E0000000000003 000123\r\n"
         " 18991230000300 31 F0000012345678 000123\r\n"},
        {"the terminal number is the low digit of each byte",
         hex("000007"
             "41424344454F"
             "F099999999"
             "5923"),
         " 18991230235900 31 F0000099999999 12345F\r\n"},
        {"a date stays for the following records until the next one",
         hex("000018"
             "303030313233"
             "A000000001"
             "8006"
             "311226"
             "A000000002"
             "1006"
             "A000000003"
             "8107"
             "010127"),
         " 20261231060000 31 A0000000000001 000123\r\n"
         " 20261231061000 31 A0000000000002 000123\r\n"
         " 20270101070100 31 A0000000000003 000123\r\n"},
        {"an invalid date sets the zero date and decoding goes on",
         hex("000014"
             "303030313233"
             "A000000001"
             "8006"
             "311126"
             "A000000002"
             "8006"
             "010126"),
         " 18991230060000 31 A0000000000001 000123\r\n"
         " 20260101060000 31 A0000000000002 000123\r\n"},
        {"a date byte that is not BCD drops its letter and shifts the digits",
         hex("00000A"
             "303030313233"
             "A000000001"
             "8006"
             "1A0326"),
         " 18991230060000 31 A0000000000001 000123\r\n"},
        {"block layout",
         hex("00000E"
             "393939393939"
             "000005"
             "303030313233"
             "A00012"
             "3014"),
         " 18991230143000 31 000000A00012  303030313233\r\n"},
        {"block layout: dates carry across blocks, each record keeps its block id",
         hex("000024"
             "393939393939"
             "000008"
             "0102030405FF"
             "B00001"
             "B014"
             "050310"
             "00000A"
             "AABBCCDDEEFF"
             "C00002"
             "0015"
             "C00003"
             "0116"),
         " 20100305143000 31 000000B00001  0102030405FF\r\n"
         " 20100305150000 31 000000C00002  AABBCCDDEEFF\r\n"
         " 20100305160100 31 000000C00003  AABBCCDDEEFF\r\n"},
        {"no-decode flag: checked and acknowledged, no lines",
         hex("800007"
             "303030313233"
             "A000000012"
             "3014"),
         ""},
        {"length zero: no lines",
         hex("000000"
             "303030313233"),
         ""},
    };
    for (const Caso& c : casos) {
        const ColetaDecodificada r = decodificar(comChecksum(c.fluxo));
        // The no-decode and zero-length cases must also come out as valid: having no lines to give
        // is not an error. The top bit of the length is the no-decode flag, so 800007 still means
        // seven bytes of records.
        EXPECT_EQ(r.situacao, Situacao::Valida) << c.nome;
        EXPECT_EQ(r.conteudo, c.linhas) << c.nome;
        EXPECT_EQ(r.registros, c.linhas.count("\r\n")) << c.nome;
    }
}

TEST(Decodificador, LinhasTem40Ou45Caracteres)
{
    const auto plano = decodificar(comChecksum(hex("000007"
                                                   "303030313233"
                                                   "A000000012"
                                                   "3014")));
    // One space, 14 digits of date and time, " 31 ", 14 characters of type and value, a space and
    // 6 digits of terminal number: 1 + 14 + 4 + 14 + 1 + 6 = 40, plus the line end.
    EXPECT_EQ(plano.conteudo.size(), 40 + 2);
    EXPECT_EQ(plano.numeroRelogio, QStringLiteral("000123"));
    const auto blocos = decodificar(comChecksum(hex("00000E"
                                                    "393939393939"
                                                    "000005"
                                                    "303030313233"
                                                    "A00012"
                                                    "3014")));
    // The block line has a 12-character code, two spaces and a 12-character id after " 31 ": 1 +
    // 14 + 4 + 12 + 2 + 12 = 45, plus the line end.
    EXPECT_EQ(blocos.conteudo.size(), 45 + 2);
    EXPECT_EQ(blocos.conteudo.mid(13, 12), QByteArray("00 31 000000"));
    // Position 19 holds the type letter in a flat line and a padding zero in a block line, so that
    // character tells the two kinds apart.
    EXPECT_EQ(blocos.conteudo[19], '0');
}

TEST(Decodificador, FluxosVaziosCurtosECorrompidos)
{
    EXPECT_EQ(decodificar({}).situacao, Situacao::Vazia);

    const QByteArray valido = comChecksum(hex("000007"
                                              "303030313233"
                                              "A000000012"
                                              "3014"));
    // A stream cut short counts as a checksum error. Only a stream with no bytes at all is
    // reported as empty.
    for (int n = 1; n < TamanhoMinimoFluxo; ++n)
        EXPECT_EQ(decodificar(valido.left(n)).situacao, Situacao::ChecksumErrado) << n << " bytes";
    // A header without records is a whole stream: 3 bytes of length, 6 of number and 3 of
    // checksum, 12 in all.
    EXPECT_EQ(decodificar(comChecksum(hex("000000"
                                          "303030313233")))
                  .situacao,
              Situacao::Valida);

    // Flipping one bit of any byte, the checksum bytes included, is caught.
    for (qsizetype i = 0; i < valido.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            // Each pass starts from a fresh copy, so exactly one bit is wrong. A flip in the data
            // moves the count by one, and a flip in the last three bytes changes the stored count
            // instead. The length bytes are flipped too, so the checksum has to be judged before
            // the length is believed.
            QByteArray alterado = valido;
            alterado[i] = char(alterado[i] ^ (1 << bit));
            const auto r = decodificar(alterado);
            EXPECT_EQ(r.situacao, Situacao::ChecksumErrado) << "byte " << i << " bit " << bit;
            EXPECT_TRUE(r.conteudo.isEmpty());
        }
}

TEST(Decodificador, RegistrosQueUltrapassamOsBytesRecebidosNaoSaoInventados)
{
    const QByteArray casos[] = {
        hex("00000E"
            "303030313233"
            "A000000012"
            "3014"), // L claims two records, one arrived
        hex("000008"
            "303030313233"
            "A000000012"
            "3014"
            "A0"), // L not a whole number of records
        hex("00000A"
            "303030313233"
            "A000000012"
            "B014"), // date flag without the date bytes
        hex("000010"
            "393939393939"
            "000007"
            "303030313233"
            "A00012"
            "3014"), // block n past its end
    };
    for (const QByteArray& fluxo : casos) {
        // The checksum is right in all of these, so the refusal comes from the lengths alone. No
        // lines may come out, not even for the first record, which is complete in some of the
        // cases.
        const auto r = decodificar(comChecksum(fluxo));
        EXPECT_EQ(r.situacao, Situacao::Incompleta) << fluxo.toHex().constData();
        EXPECT_TRUE(r.conteudo.isEmpty());
    }
    // Bytes beyond L are left alone, as the terminal's length says where records end.
    const auto r = decodificar(comChecksum(hex("000007"
                                               "303030313233"
                                               "A000000012"
                                               "3014"
                                               "FFFF")));
    // The two extra bytes still count towards the checksum, which covers everything before it: 27
    // + 16 = 43 one-bits. Only the decoding of records stops at L.
    EXPECT_EQ(r.situacao, Situacao::Valida);
    EXPECT_EQ(r.registros, 1);
}

// An encoder written from the stream format alone, to round-trip random data.
struct RegistroAleatorio {
    // The whole range 0 to 15 is drawn, so the types that have no letter of their own are covered
    // as well.
    int tipo;
    quint32 valor; // 24 bits in the block layout
    int hora, minuto;
    QDate data; // null: no date carried
};

// Takes 0 to 99, one decimal digit in each half of the byte: 59 becomes 0x59.
QByteArray bcd(int v)
{
    return QByteArray(1, char((v / 10) * 16 + v % 10));
}

// Minutes go up to 0x59 and never use the top bit, which leaves it free to announce a date. 14:30
// is 30 14 without a date and B0 14 with one.
QByteArray tempo(const RegistroAleatorio& r)
{
    return QByteArray(1, char(bcd(r.minuto)[0] | (r.data.isNull() ? 0 : 0x80))) + bcd(r.hora);
}

// Day, month and the last two digits of the year. The century is lost here, so the random dates
// must stay within 2000 to 2099 for the decoder's 20 to restore them.
QByteArray data(const RegistroAleatorio& r)
{
    return r.data.isNull() ? QByteArray() : bcd(r.data.day()) + bcd(r.data.month()) + bcd(r.data.year() % 100);
}

// A null date means that no record has carried one yet, and such lines show the zero date.
QByteArray textoData(const QDate& d)
{
    return d.isNull() ? "18991230" : d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QByteArray textoHora(const RegistroAleatorio& r)
{
    return QByteArray::number(r.hora).rightJustified(2, '0') + QByteArray::number(r.minuto).rightJustified(2, '0');
}

QList<RegistroAleatorio> registrosAleatorios(QRandomGenerator& rng, int n)
{
    QList<RegistroAleatorio> lista;
    for (int i = 0; i < n; ++i) {
        // Initialisers in braces are evaluated from left to right, so the same seed always gives
        // the same records. Moving these calls into ordinary function arguments would lose that
        // order.
        RegistroAleatorio r{int(rng.bounded(16)), rng.generate(), int(rng.bounded(24)), int(rng.bounded(60)), {}};
        // About one record in four carries a date, so most depend on an earlier one. Days stop at
        // 28 to be valid in every month.
        if (rng.bounded(4) == 0)
            r.data = QDate(2000 + int(rng.bounded(100)), 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28)));
        lista.append(r);
    }
    return lista;
}

char tipoEsperado(int tipo)
{
    return tipo == 0xA ? 'A' : tipo == 0xB ? 'B' : tipo == 0xE ? 'E' : 'F';
}

TEST(Decodificador, IdaEVoltaDeFluxosPlanosAleatorios)
{
    // With a fixed seed each run repeats the same streams, and a failing round can be reproduced.
    // A round may draw no records at all, which tests an empty body.
    QRandomGenerator rng(20261212);
    for (int rodada = 0; rodada < 50; ++rodada) {
        const QList<RegistroAleatorio> registros = registrosAleatorios(rng, int(rng.bounded(200)));
        QByteArray corpo, esperado;
        QDate atual;
        for (const RegistroAleatorio& r : registros) {
            const QByteArray valor = QByteArray::number(r.valor, 16).rightJustified(8, '0').toUpper();
            // The second digit of a record is random and does not appear in the expected line, so
            // the decoder has to ignore it.
            corpo += char(r.tipo << 4 | int(rng.bounded(16))) + QByteArray::fromHex(valor) + tempo(r) + data(r);
            // Mirrors the decoder's rule that a date holds for its own record and the following
            // ones. atual starts null in each round, since a date must not pass from one stream to
            // another.
            if (!r.data.isNull())
                atual = r.data;
            esperado += " " + textoData(atual) + textoHora(r) + "00 31 " + tipoEsperado(r.tipo) + "00000" + valor + " 000042\r\n";
        }
        const auto d = decodificar(comChecksum(tamanho24(quint32(corpo.size())) + hex("303030303432") + corpo));
        ASSERT_EQ(d.situacao, Situacao::Valida);
        EXPECT_EQ(d.conteudo, esperado) << "round " << rodada;
        EXPECT_EQ(d.registros, registros.size());
    }
}

TEST(Decodificador, IdaEVoltaDeFluxosEmBlocosAleatorios)
{
    QRandomGenerator rng(7);
    for (int rodada = 0; rodada < 50; ++rodada) {
        QByteArray corpo, esperado;
        QDate atual;
        const int blocos = int(rng.bounded(6));
        for (int b = 0; b < blocos; ++b) {
            // The mask keeps 48 bits, which are the 12 hex digits of a 6-byte block id.
            const QByteArray id = QByteArray::number(rng.generate64() & 0xFFFFFFFFFFFFull, 16).rightJustified(12, '0').toUpper();
            QByteArray registrosBloco;
            for (const RegistroAleatorio& r : registrosAleatorios(rng, int(rng.bounded(30)))) {
                // Type in the top four of 24 bits and value in the lower 20: type A with value
                // 0x12 gives A00012. The code is printed as it is, so no type turns into F here as
                // it does in the flat layout.
                const QByteArray codigo = QByteArray::number(r.tipo << 20 | (r.valor & 0xFFFFF), 16).rightJustified(6, '0').toUpper();
                registrosBloco += QByteArray::fromHex(codigo) + tempo(r) + data(r);
                // atual is declared outside the loop over blocks, because a date carries on from
                // one block into the next.
                if (!r.data.isNull())
                    atual = r.data;
                esperado += " " + textoData(atual) + textoHora(r) + "00 31 000000" + codigo + "  " + id + "\r\n";
            }
            // The block's length counts its records only, not its own 9 bytes of length and id.
            // The length of the whole stream counts those too.
            corpo += tamanho24(quint32(registrosBloco.size())) + QByteArray::fromHex(id) + registrosBloco;
        }
        const auto d = decodificar(comChecksum(tamanho24(quint32(corpo.size())) + hex("393939393939") + corpo));
        ASSERT_EQ(d.situacao, Situacao::Valida);
        EXPECT_EQ(d.conteudo, esperado) << "round " << rodada;
    }
}

TEST(Decodificador, TextoRecebidoNoFormatoDoDump)
{
    // Two upper-case digits and a dash for each byte, with a dash after the last one as well.
    EXPECT_EQ(textoRecebido(hex("4F4B00FFa5")), QByteArray("4F-4B-00-FF-A5-"));
    EXPECT_EQ(textoRecebido({}), QByteArray());
}

// The end of a collection: files written in the program folder and at the
// caller's path, and the verdict byte for the terminal.
struct SaidaGravada : SaidaColeta {
    // Messages and sent bytes share one list, so a test can check whether a verdict went out
    // before or after a message.
    QStringList eventos;
    void mostrar(const QString& t) override { eventos << t; }
    void enviar(const QByteArray& b) override { eventos << "enviar " + QString::fromLatin1(b.toHex().toUpper()); }
};

class ArquivosColeta : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    SaidaGravada saida;
    QString caminho(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
    QByteArray ler(const char* nome) const
    {
        QFile f(caminho(nome));
        // An empty file is a valid result in several tests, so a missing one needs a text of its
        // own to be told apart from it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    void gravar(const char* nome, const QByteArray& conteudo) { gravarArquivo(pasta.path(), QString::fromLatin1(nome), conteudo); }
    // Without a destination the collection goes to COLETA.txt in the program folder. That puts all
    // the files of a test in one place, where ler finds them.
    void processar(const QByteArray& recebido, const QString& destino = {})
    {
        processarColeta(recebido, {destino.isEmpty() ? caminho("COLETA.txt") : destino, pasta.path()}, 20, saida);
    }
};

TEST_F(ArquivosColeta, ColetaValidaGravaOsTresArquivosEConfirmaPorUltimo)
{
    gravar("COLETA.ERR", "antigo");
    const QByteArray fluxo = comChecksum(hex("000007"
                                             "303030313233"
                                             "A000000012"
                                             "3014"));
    processar(fluxo);
    // AA comes after the count of records, so the stream is accepted only once the files are
    // written. A refused stream gets 00 instead.
    EXPECT_EQ(saida.eventos, (QStringList{"Gravando dados...", "Registros coletados: 1", "enviar AA"}));
    EXPECT_EQ(ler("COLETA.txt"), QByteArray(" 18991230143000 31 A0000000000012 000123\r\n"));
    // The old contents put there at the start are gone: a good collection leaves the error file
    // empty.
    EXPECT_EQ(ler("COLETA.ERR"), QByteArray());
    EXPECT_EQ(ler("TempCol.qtv"), textoRecebido(fluxo));
}

TEST_F(ArquivosColeta, ChecksumErradoRejeitaENaoTocaNaColeta)
{
    gravar("COLETA.ERR", "antigo");
    QByteArray fluxo = comChecksum(hex("000007"
                                       "303030313233"
                                       "A000000012"
                                       "3014"));
    // Byte 10 is inside the record's value, after 3 bytes of length and 6 of number. It changes
    // from 00 to 10, which makes 28 one-bits against the 27 stored.
    fluxo[10] = char(fluxo[10] ^ 0x10);
    processar(fluxo);
    EXPECT_EQ(saida.eventos, (QStringList{"enviar 00", "CHECKSUM NÃO CONFERE. Erro na recepção dos dados!"}));
    EXPECT_EQ(ler("COLETA.txt"), QByteArray("<ausente>"));
    EXPECT_EQ(ler("COLETA.ERR"), QByteArray("antigo"));
    // The dump is written even for a refused stream and holds the bytes as they arrived, the
    // damaged one included.
    EXPECT_EQ(ler("TempCol.qtv"), textoRecebido(fluxo));
}

TEST_F(ArquivosColeta, FluxoCurtoOuIncompletoRejeita)
{
    processar(hex("00000700"));
    EXPECT_EQ(saida.eventos.first(), QStringLiteral("enviar 00"));
    // first() must see the verdict of the second stream, so the events of the first are dropped.
    // That second stream has a correct checksum but promises two records and brings one.
    saida.eventos.clear();
    processar(comChecksum(hex("00000E"
                              "303030313233"
                              "A000000012"
                              "3014")));
    EXPECT_EQ(saida.eventos.first(), QStringLiteral("enviar 00"));
    EXPECT_EQ(ler("COLETA.txt"), QByteArray("<ausente>"));
}

TEST_F(ArquivosColeta, DiscoCheioDizOMotivoERecusaOFluxo)
{
    const QByteArray fluxo = comChecksum(hex("000007"
                                             "303030313233"
                                             "A000000012"
                                             "3014"));
    {
        // Room for part of the 43-byte collection file only.
        LimiteDeTamanho disco(30);
        // The limit object lives only in this inner block, so it is gone before the checks run.
        // The error text expected below is the system's own for a file that outgrows its limit.
        processar(fluxo);
    }
    EXPECT_TRUE(saida.eventos.contains(QStringLiteral("ERRO AO GRAVAR O ARQUIVO DE COLETA: File too large")))
        << saida.eventos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(saida.eventos.contains(QStringLiteral("enviar 00"))) << "the terminal keeps its records";
    // A collection that was only partly written must not remain under its final name, where it
    // could pass for a whole one.
    EXPECT_EQ(ler("COLETA.txt"), QByteArray("<ausente>"));
}

TEST_F(ArquivosColeta, TerminalVazioSoGravaODump)
{
    gravar("TempCol.qtv", "velho");
    processar({});
    // Nothing is sent back to an empty terminal, neither AA nor 00. The old dump is still
    // replaced, by an empty one.
    EXPECT_EQ(saida.eventos, (QStringList{"Vantilo vazio."}));
    EXPECT_EQ(ler("TempCol.qtv"), QByteArray());
    EXPECT_EQ(ler("COLETA.txt"), QByteArray("<ausente>"));
    EXPECT_EQ(ler("COLETA.ERR"), QByteArray("<ausente>"));
}

TEST_F(ArquivosColeta, SemDecodificacaoCriaColetaVazia)
{
    processar(comChecksum(hex("800007"
                              "303030313233"
                              "A000000012"
                              "3014")));
    EXPECT_EQ(saida.eventos.last(), QStringLiteral("enviar AA"));
    // The file has to exist with no contents; a missing one would read as "<ausente>".
    EXPECT_EQ(ler("COLETA.txt"), QByteArray());
}

TEST_F(ArquivosColeta, ErroDeGravacaoRejeitaParaORelogioGuardarOsRegistros)
{
    // A plain file in the middle of the destination path makes the write fail whatever rights the
    // user has, root included.
    gravar("nao-e-pasta", "arquivo comum");
    processar(comChecksum(hex("000007"
                              "303030313233"
                              "A000000012"
                              "3014")),
              caminho("nao-e-pasta") + "/COLETA.txt");
    // Stops the test before the indexes below if fewer events were recorded.
    ASSERT_GE(saida.eventos.size(), 3);
    EXPECT_EQ(saida.eventos[0], QStringLiteral("Gravando dados..."));
    EXPECT_EQ(saida.eventos[1], QStringLiteral("enviar 00"));
    EXPECT_TRUE(saida.eventos[2].startsWith(QStringLiteral("ERRO AO GRAVAR O ARQUIVO DE COLETA: ")));
    EXPECT_FALSE(saida.eventos.contains(QStringLiteral("enviar AA")));
}

TEST_F(ArquivosColeta, ColetaAnteriorSoESubstituidaPorUmaCompleta)
{
    gravar("COLETA.txt", "anterior\r\n");
    processar(comChecksum(hex("000007"
                              "303030313233"
                              "A000000012"
                              "3014")));
    EXPECT_EQ(ler("COLETA.txt"), QByteArray(" 18991230143000 31 A0000000000012 000123\r\n"));
    // The three are COLETA.txt, COLETA.ERR and TempCol.qtv; a fourth would be a leftover of the
    // replacement.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 3) << "no temporary file left behind";
}

} // namespace
