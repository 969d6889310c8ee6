#include "core/collection/import.h"

#include "core/base/errors.h"
#include "core/base/files/file_writing.h"
#include "core/base/text/numbers.h"
#include "core/collection/read_ahead.h"
#include "core/db/bulk_writer.h"
#include "core/db/connection.h"
#include "core/db/exclusive_run.h"
#include "core/db/server_lock.h"
#include "core/db/transaction.h"
#include "core/parser/import_parser.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <deque>
#include <optional>

namespace quarvo {

namespace {

// Only a collector code of six digits goes into a file name: the code comes
// from the file's own bytes ("../../" must not leave the folder).
QString codigoParaNome(const QString& codigo)
{
    static const QRegularExpression seisDigitos(QStringLiteral("^[0-9]{6}$"));
    return seisDigitos.match(codigo).hasMatch() ? codigo : QString();
}

constexpr std::size_t ApontamentosPorConsulta = 2000;

// The moment of a row whose stream carried no date: the zero date. Such
// rows of different days share it, so they are never taken for each other.
bool semData(const QVariantList& linha)
{
    return linha[DataHora].toString().startsWith(QLatin1String("1899-12-30"));
}

// The apontamentos an earlier import of the same unit and collector stored,
// looked up a batch at a time over the batch's moments. Records this import
// writes are above the old maximum and never compared.
class JaImportados {
public:
    JaImportados(Conexao& conexao, int idUnidade, int idColetor, int maximoAnterior, const std::function<void(const QString&)>& status)
        : conexao_(conexao), idUnidade_(idUnidade), idColetor_(idColetor), maximoAnterior_(maximoAnterior), status_(status)
    {}

    // Drops the batch's rows stored before; true when it dropped any.
    bool filtrar(QList<QVariantList>& lote)
    {
        if (lote.isEmpty())
            return false;
        QString menor, maior;
        for (const QVariantList& l : std::as_const(lote)) {
            if (semData(l))
                continue;
            const QString momento = l[DataHora].toString();
            if (menor.isEmpty() || momento < menor)
                menor = momento;
            maior = std::max(maior, momento);
        }
        if (menor.isEmpty())
            return false;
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
        // The usual case, new records only: nothing to compare.
        if (existentes.isEmpty())
            return false;
        const qsizetype antes = lote.size();
        lote.removeIf([&](const QVariantList& l) {
            if (semData(l))
                return false;
            QStringList valores;
            for (const int c : Comparadas)
                valores << normalizar(l[c]);
            if (!existentes.contains(valores.join(QChar(0x1f))))
                return false;
            ++repetidos_;
            const QDateTime quando = QDateTime::fromString(l[DataHora].toString(), Qt::ISODate);
            status_(QStringLiteral("Apontamento já importado: %1 mapa %2")
                        .arg(quando.toString(QStringLiteral("dd/MM/yyyy hh:mm")), l[IdMapa].toString()));
            return true;
        });
        return lote.size() != antes;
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

    static constexpr int Comparadas[] = {DataHora,       IdMapa,      Codarg,         Valor,      Quantidade,      Hodometro,
                                         IdVeiculoCarga, IdOperacao,  IdTipoMaterial, IdLocal,    IdCompartimento, IdTipoAbastece,
                                         IdVeiculo,      IdApontador, IdMotorista,    IdTipoOleo, IdOcorrencia};
    Conexao& conexao_;
    int idUnidade_, idColetor_, maximoAnterior_;
    const std::function<void(const QString&)>& status_;
    int repetidos_ = 0;
};

// The file's row in tbcoletaarquivo, written first in the import's
// transaction: its unique key lets one import of a file per unit through,
// however many run at once (the others wait for it, then find it). False
// when the file was imported before; forcar then only takes the row's lock,
// so that forced imports of one file follow one another.
bool registrarArquivo(Conexao& conexao, const QVariantMap& chave, int idColetor, const QString& inicioIso, const QString& copia, bool forcar)
{
    try {
        Transacao insercao(conexao);
        QVariantMap linha = chave;
        linha.insert(QStringLiteral("idcoletor"), idColetor);
        linha.insert(QStringLiteral("datahora"), inicioIso);
        linha.insert(QStringLiteral("arquivo"), QFileInfo(copia).fileName().left(255));
        conexao.executar(QStringLiteral("insert into tbcoletaarquivo (digest, idunidade, idcoletor, datahora, registros, arquivo) "
                                        "values (:digest, :idunidade, :idcoletor, :datahora, 0, :arquivo)"),
                         linha);
        insercao.confirmar();
        return true;
    } catch (const ErroBanco& erro) {
        if (!conexao.dialeto().chaveDuplicada(erro.codigo()))
            throw;
    }
    if (forcar)
        conexao.executar(QStringLiteral("update tbcoletaarquivo set registros = registros where digest = :digest and idunidade = :idunidade"), chave);
    return false;
}

QDateTime importadoEm(Conexao& conexao, const QVariantMap& chave)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select datahora from tbcoletaarquivo where digest = :digest and idunidade = :idunidade"), chave);
    return q.next() ? q.value(0).toDateTime() : QDateTime();
}

// What tells whether a file was written to: its size and times.
struct EstadoDoArquivo {
    qint64 tamanho = -1;
    QDateTime modificado, alterado;
    bool operator==(const EstadoDoArquivo&) const = default;
};

EstadoDoArquivo estadoDoArquivo(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified(), info.metadataChangeTime()};
}

// Waited for by another import of the same collector's files.
constexpr int EsperaPorOutraImportacao = 600;

} // namespace

void exigirImportacaoPossivel(Conexao& conexao)
{
    const Dialeto& d = conexao.dialeto();
    const bool pronta = conexao.executar(d.consultaTabelaExiste(), {{QStringLiteral("tabela"), QStringLiteral("tbcoletaarquivo")}}).next()
        && conexao
               .executar(d.consultaIndiceExiste(),
                         {{QStringLiteral("tabela"), QStringLiteral("tbcoletaarquivo")}, {QStringLiteral("indice"), ChaveDosArquivos}})
               .next();
    if (!pronta)
        throw Erro(mensagemSemGuardaDosArquivos(conexao));
}

QString mensagemOriginalMantido(const QString& caminho)
{
    return QStringLiteral("O arquivo %1 mudou enquanto era importado e não foi apagado. O que foi importado está na cópia de segurança; "
                          "importe o arquivo de novo para gravar o que mudou (os apontamentos com data já gravados não se repetem; "
                          "os sem data, de 30/12/1899, são gravados de novo).")
        .arg(QDir::toNativeSeparators(caminho));
}

QString ErroCopiaDeSeguranca::texto(const QString& copia, const QString& motivo, const QString& ondeFicou)
{
    return QStringLiteral("Não foi possível gravar a cópia de segurança do arquivo de coleta em: \n") + copia
        + QStringLiteral("\nO arquivo não foi importado e continua em: ") + QDir::toNativeSeparators(ondeFicou) + QStringLiteral("\nMotivo: ")
        + motivo;
}

QDateTime TextoParaDataHora(const QString& texto)
{
    const auto [data, hora] = lerDataHora(texto);
    return QDateTime(data, hora);
}

ResultadoImportacao ImportarColeta(const QString& caminho, Conexao& conexao, const SessaoAtual& sessao, QString& codigoColetor,
                                   const std::function<void(const QString&)>& statusDaJanela, bool forcar)
{
    const ExecucaoExclusiva exclusiva(conexao, QStringLiteral("a importação"));
    const std::function<void(const QString&)> mostrarStatus = exclusiva.envolver(statusDaJanela);
    mostrarStatus(QStringLiteral("Arquivo coletado: ") + caminho);
    mostrarStatus(QString());
    // Before anything: a database that cannot take the import leaves the file as it is.
    exigirImportacaoPossivel(conexao);
    const QDateTime inicio = QDateTime::currentDateTime();
    const QString carimbo = inicio.toString(QStringLiteral("yyMMddHHmmss"));
    const QDir pastaCopias(QDir(sessao.PastaSistema).filePath(QStringLiteral("coleta")));
    auto baseDaCopia = [&]() -> QString { return codigoParaNome(codigoColetor) + carimbo; };
    const QString primeiraBase = baseDaCopia();

    ResultadoImportacao resultado;
    // The copy comes first: nothing is read or written without it. Its name
    // is reserved by creating it, so imports at once keep one copy each.
    const EstadoDoArquivo antesDaCopia = estadoDoArquivo(caminho);
    QByteArray resumo;
    const QString motivo = pastaCopias.mkpath(QStringLiteral("."))
        ? copiarParaNomeLivre(caminho, pastaCopias, primeiraBase, QStringLiteral(".txt"), resultado.copiaDeSeguranca, &resumo)
        : QStringLiteral("não foi possível criar a pasta %1").arg(pastaCopias.path());
    if (!motivo.isEmpty())
        throw ErroCopiaDeSeguranca(pastaCopias.filePath(primeiraBase + QStringLiteral(".txt")), motivo, caminho);

    // The original goes once it is stored, unless it changed after its copy
    // was taken (records appended meanwhile): that one stays, and is named.
    // Untouched since before the copy, it is what was copied; touched, its
    // bytes decide.
    auto removerOriginal = [&] {
        if (estadoDoArquivo(caminho) == antesDaCopia || resumoDoArquivo(caminho) == resumo)
            QFile::remove(caminho);
        else if (QFileInfo::exists(caminho))
            resultado.originalMantido = caminho;
    };

    // The rows come from the copy: complete by size, and it cannot change
    // under the import as the original can.
    QFile arquivo(resultado.copiaDeSeguranca);
    // Called once the transaction guard has rolled everything back.
    auto falhar = [&](const QString& mensagem) {
        arquivo.close();
        removerOriginal();
        throw Erro(QStringLiteral("Falha durante o processo de coleta. A coleta não pode prosseguir.\nFoi feito um backup do arquivo "
                                  "de coleta em: \n")
                   + resultado.copiaDeSeguranca + QStringLiteral("\nMensagem: ") + mensagem);
    };

    try {
        // Not in text mode: it would drop the CRs that end lines of some files.
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Erro(arquivo.errorString());
        codigoColetor.clear();
        LeitorDeLinhas leitor(arquivo);

        const QString primeira = leitor.temLinha() ? leitor.tomar() : QString();
        // Moved under the code it turned out to hold (the first copy stands
        // when that changes nothing).
        auto moverParaCopias = [&] {
            arquivo.close();
            if (baseDaCopia() != primeiraBase) {
                const QString outra = moverParaNomeLivre(resultado.copiaDeSeguranca, pastaCopias, baseDaCopia(), QStringLiteral(".txt"));
                if (outra.isEmpty())
                    return;
                resultado.copiaDeSeguranca = outra;
            }
            removerOriginal();
        };
        if (primeira.trimmed().isEmpty()) {
            moverParaCopias();
            resultado.fim = ResultadoImportacao::Fim::SemDados;
            resultado.mensagem = QStringLiteral("Não existem dados para serem coletados.");
            return resultado;
        }
        codigoColetor = campo(primeira, 35, 40);
        if (!tipoDaLinha(primeira, u'A')) {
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

        const CadastrosDaImportacao cadastros(conexao, sessao.IdUnidade);
        // Imports of one collector's files follow one another, so that each
        // sees what the one before stored and stores no apontamento twice.
        const TravaDoServidor vez(conexao, QStringLiteral("importacao-coletor%1").arg(*numeroColetor), sessao.IdUnidade, EsperaPorOutraImportacao,
                                  QStringLiteral("Outra importação do coletor %1 continua em andamento.").arg(codigoColetor),
                                  [&] { mostrarStatus(QStringLiteral("Aguardando outra importação do coletor %1 terminar...").arg(codigoColetor)); });
        Transacao transacao(conexao);
        const QString inicioIso = textoIso({inicio.date(), inicio.time()});
        const QVariantMap chaveDoArquivo = {{QStringLiteral("digest"), QString::fromLatin1(resumo.toHex())},
                                            {QStringLiteral("idunidade"), sessao.IdUnidade}};
        if (!registrarArquivo(conexao, chaveDoArquivo, int(*numeroColetor), inicioIso, resultado.copiaDeSeguranca, forcar) && !forcar) {
            const QDateTime anterior = importadoEm(conexao, chaveDoArquivo);
            moverParaCopias();
            resultado.fim = ResultadoImportacao::Fim::JaImportado;
            resultado.mensagem = QStringLiteral("Este arquivo já foi importado em %1.").arg(anterior.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
            return resultado;
        }
        {
            QSqlQuery maximo = conexao.executar(QStringLiteral("select max(idcoleta) as maximo from tbcoleta"));
            resultado.maximoAnterior = maximo.next() ? maximo.value(0).toInt() : 0;
        }
        resultado.idColetor = int(*numeroColetor);
        resultado.datahoraColeta = QDateTime(inicio.date(), QTime(inicio.time().hour(), inicio.time().minute(), inicio.time().second()));

        GravadorEmLotes gravador(conexao, QStringLiteral("tbcoleta"), Colunas, CargaLocal::Permitida);
        JaImportados jaImportados(conexao, sessao.IdUnidade, *numeroColetor, resultado.maximoAnterior, mostrarStatus);
        // The reader also prepares each batch's text for a local load, so
        // the server stores one batch while the next is read and prepared.
        const bool prepararCarga = gravador.carregaLocalmente();
        LeituraAntecipada leitura(
            ApontamentosPorConsulta,
            [&](const LeituraAntecipada::Status& status, const LeituraAntecipada::CadaLinha& cada) {
                lerApontamentos(leitor, primeira, cadastros, status, int(*numeroColetor), sessao.IdUnidade, inicioIso, cada);
            },
            prepararCarga);
        while (std::optional<LeituraAntecipada::Lote> lote = leitura.proximo()) {
            for (const QString& linha : std::as_const(lote->status))
                mostrarStatus(linha);
            if (jaImportados.filtrar(lote->linhas.linhas) && prepararCarga)
                prepararTextoDeCarga(lote->linhas, TotalColunas);
            gravador.adicionar(std::move(lote->linhas));
            leitura.devolver(std::move(*lote));
        }
        gravador.concluir();
        arquivo.close();
        resultado.apontamentos = int(gravador.total());
        resultado.repetidos = jaImportados.repetidos();
        if (resultado.repetidos > 0)
            mostrarStatus(QStringLiteral("Apontamentos já importados: %1").arg(resultado.repetidos));
        {
            // Above its own rows, maybe above other collectors' rows committed
            // meanwhile (the collector tells them apart); below any row of a
            // later import of this collector, which waits for this one.
            QSqlQuery maximo = conexao.executar(QStringLiteral("select max(idcoleta) from tbcoleta"));
            resultado.maximoGravado = maximo.next() && !maximo.isNull(0) ? maximo.value(0).toInt() : resultado.maximoAnterior;
        }
        QVariantMap contagem = chaveDoArquivo;
        contagem.insert(QStringLiteral("registros"), resultado.apontamentos);
        conexao.executar(QStringLiteral("update tbcoletaarquivo set registros = :registros where digest = :digest and idunidade = :idunidade"),
                         contagem);
        transacao.confirmar();
    } catch (const Erro& erro) {
        falhar(erro.mensagem());
    }

    removerOriginal();
    resultado.fim = ResultadoImportacao::Fim::Concluida;
    resultado.mensagem = QStringLiteral("Coleta concluída");
    return resultado;
}

} // namespace quarvo
