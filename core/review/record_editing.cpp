/*
 * Loads, checks and saves single records of tbcoleta, together with the history of their changes,
 * and registers odometer exchanges. camposPesquisados is the central table: it drives the name
 * lookups and, through colunasEditaveis, the columns that are read, written and compared. Values
 * pass through gravado, which gives their stored form, and comoTexto, which gives the text for the
 * history, so both sides of a comparison are in the same shape. The writing methods check the
 * user's right first and keep a change and its history rows in one transaction.
 */
#include "core/review/record_editing.h"

#include "core/base/errors.h"
#include "core/base/text/dates.h"
#include "core/collection/import.h"
#include "core/db/connection.h"
#include "core/db/transaction.h"
#include "core/review/summary_list.h"
#include "core/review/summary_query.h"
#include "core/session.h"
#include "core/users/rights.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace quarvo {

namespace {

// mostrado and guardado are positions in colunas, the first for the field shown to the user and
// the second for the one stored in the record; guardado must be a valid position. nome is the
// field read to display a stored value.
CampoPesquisado campo(const char* rotulo, const char* coluna, bool inteiro, const char* cabecalho, const char* tabela,
                      QList<std::pair<const char*, const char*>> colunas, const char* filtro, int mostrado, int guardado, const char* nome)
{
    CampoPesquisado c;
    c.rotulo = QString::fromUtf8(rotulo);
    c.coluna = QString::fromLatin1(coluna);
    c.inteiro = inteiro;
    c.pedido.cabecalho = QString::fromUtf8(cabecalho);
    c.pedido.tabela = QString::fromLatin1(tabela);
    for (const auto& [campo, titulo] : colunas) {
        c.pedido.campos << QString::fromLatin1(campo);
        c.pedido.titulos << QString::fromUtf8(titulo);
    }
    c.pedido.filtroExtra = QString::fromLatin1(filtro);
    c.pedido.limitePadrao = QStringLiteral("100");
    c.indiceMostrado = mostrado;
    c.indiceGuardado = guardado;
    c.tabela = c.pedido.tabela;
    // The key can have another name than the record's column: idmotorista is looked up by
    // idapontador, and idtipoabastece by idabastece.
    c.chave = c.pedido.campos[guardado];
    c.nome = QString::fromLatin1(nome);
    return c;
}

// Null and empty become the same text, and outer spaces and fractions of a second disappear, so
// differences of that kind never count as a change in the history.
QString comoTexto(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString().trimmed();
}

// The value as it is written: empty integer references as 0, texts as text.
QVariant gravado(const QString& coluna, const QVariant& v)
{
    if (coluna == QLatin1String("datahora"))
        return v.toDateTime();
    // References are compared and stored as numbers, so null, blank text and 0 all end up as 0.
    // Columns outside the searched fields, such as quantidade, go on to the text form below.
    if (referenciaInteira(coluna))
        return v.isNull() || v.toString().trimmed().isEmpty() ? 0 : v.toInt();
    return comoTexto(v);
}

// Three plain columns and the twelve searched ones, built once. The names go straight into the SQL
// of the insert and the update and serve as parameter names too, so each must be a real column of
// tbcoleta.
const QStringList& colunasEditaveis()
{
    static const QStringList colunas = [] {
        QStringList c = {QStringLiteral("datahora"), QStringLiteral("quantidade"), QStringLiteral("hodometro")};
        for (const CampoPesquisado& p : camposPesquisados())
            c << p.coluna;
        return c;
    }();
    return colunas;
}

// Writes one history row and leaves the transaction to the caller. The login is cut to 20
// characters and the two values to 50, after the caller has compared them in full.
void registrarAlteracao(Conexao& conexao, const SessaoAtual& sessao, int idcoleta, const QDateTime& momento, const QString& coluna,
                        const QString& anterior, const QString& novo)
{
    conexao.executar(QStringLiteral("insert into tbcoletaalteracao (idcoleta, datahora, login, coluna, valoranterior, valornovo) "
                                    "values (:idcoleta, :datahora, :login, :coluna, :anterior, :novo)"),
                     {{QStringLiteral("idcoleta"), idcoleta},
                      {QStringLiteral("datahora"), momento},
                      {QStringLiteral("login"), sessao.Login.left(20)},
                      {QStringLiteral("coluna"), coluna},
                      {QStringLiteral("anterior"), anterior.left(50)},
                      {QStringLiteral("novo"), novo.left(50)}});
}

// A null result means that the unit has no such map, which callers must tell apart from a type
// that was found.
QVariant tipoDoMapa(Conexao& conexao, const SessaoAtual& sessao, const QVariant& idmapa)
{
    QSqlQuery q = conexao.executar(
        QStringLiteral("select tipomapa from tbmapa%1 where idmapa = :idmapa and idunidade = :idunidade").arg(conexao.dialeto().hintNolock()),
        {{QStringLiteral("idmapa"), idmapa.toInt()}, {QStringLiteral("idunidade"), sessao.IdUnidade}});
    return q.next() ? QVariant(q.value(0).toString().trimmed()) : QVariant();
}

// The table depends on the type of collection: FT, AB and HM have one each. For another type no
// query is run, and the state is empty just as it is when the table has no row for the record.
QString estadoSap(Conexao& conexao, int idcoleta, const QString& tipocoleta)
{
    const QString tabela = tipocoleta == QLatin1String("FT") ? QStringLiteral("tbhproducao")
        : tipocoleta == QLatin1String("AB")                  ? QStringLiteral("tbccombustivel")
        : tipocoleta == QLatin1String("HM")                  ? QStringLiteral("tbhmecanica")
                                                             : QString();
    if (tabela.isEmpty())
        return {};
    QSqlQuery q = conexao.executar(QStringLiteral("select %1 from %2 where idapontamento = :idcoleta").arg(expressaoEstadoSap(), tabela),
                                   {{QStringLiteral("idcoleta"), idcoleta}});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

const QList<CampoPesquisado>& camposPesquisados()
{
    static const QList<CampoPesquisado> campos = {
        campo("Apontador:", "idapontador", false, "Apontadores", "tbapontador",
              {{"idapontador", "Identificador"}, {"nome", "Nome"}, {"tipo", "Tipo"}}, "tipo='APONTADOR'", 1, 0, "nome"),
        campo("Motorista/Operador:", "idmotorista", false, "Apontadores", "tbapontador",
              {{"idapontador", "Identificador"}, {"nome", "Nome"}, {"tipo", "Tipo"}}, "((tipo='MOTORISTA') or (tipo = 'OPERADOR'))", 1, 0, "nome"),
        campo("Tipo de material:", "idtipomaterial", true, "Tipos de materiais", "tbtipomaterial",
              {{"idtipomaterial", "Código material"}, {"descricao", "Descrição"}}, "", 1, 0, "descricao"),
        // Its heading is the editing window's own title, set by the window.
        campo("Tipo de óleo:", "idtipooleo", true, "", "tbtipooleo", {{"descricao", "Descrição"}, {"idtipooleo", "Código"}}, "", 0, 1, "descricao"),
        campo("Local de operação:", "idlocal", true, "Locais de operação", "tblocaloperacao",
              {{"idlocal", "Código local"}, {"nomelocal", "Descrição"}}, "", 1, 0, "nomelocal"),
        campo("Operação:", "idoperacao", true, "Operações", "tboperacao", {{"idoperacao", "Código operação"}, {"descricao", "Descrição"}}, "", 1, 0,
              "descricao"),
        campo("Objeto de custo:", "codarg", false, "Objetos de custo", "tbdiagrama",
              {{"codarg", "Código"}, {"codkelv", "Código relógio"}, {"descricao", "Descrição"}}, "", 2, 0, "descricao"),
        campo("Compartimento:", "idcompartimento", true, "Compartimentos", "tbcompartimento",
              {{"nomecompartimento", "Descrição"}, {"idcompartimento", "Código"}}, "", 0, 1, "nomecompartimento"),
        campo("Tipo de abastecimento:", "idtipoabastece", true, "Tipos de abastecimento", "tbtipoabastece",
              {{"descricao", "Descrição"}, {"idabastece", "Código"}}, "", 0, 1, "descricao"),
        campo("Veículo:", "idveiculo", false, "Veículos", "tbveiculo",
              {{"nomeveiculo", "Nome do Veículo"}, {"idveiculo", "Identificador"}, {"codigo", "Código manual"}}, "", 0, 1, "nomeveiculo"),
        campo("Equipamento de carga:", "idveiculocarga", false, "Equipamentos de carga", "tbveiculo",
              {{"nomeveiculo", "Nome do Veículo"}, {"idveiculo", "Identificador"}, {"codigo", "Código manual"}}, "", 0, 1, "nomeveiculo"),
        campo("Mapa:", "idmapa", true, "Mapas", "tbmapa", {{"descricao", "Descrição"}, {"idmapa", "Nº do Mapa"}}, "", 0, 1, "descricao"),
    };
    return campos;
}

// False also for a column that is not among the searched fields, such as datahora or hodometro.
bool referenciaInteira(const QString& coluna)
{
    for (const CampoPesquisado& c : camposPesquisados())
        if (c.coluna == coluna)
            return c.inteiro;
    return false;
}

// Values are kept as the database gave them, since gravarRegistroColeta later needs them as the
// state before the edit. Names are looked up one by one afterwards.
RegistroColeta lerRegistroColeta(Conexao& conexao, const SessaoAtual& sessao, int idcoleta)
{
    const QString nl = conexao.dialeto().hintNolock();
    QSqlQuery q =
        conexao.executar(QStringLiteral("select * from tbcoleta%1 where idcoleta = :idcoleta").arg(nl), {{QStringLiteral("idcoleta"), idcoleta}});
    // The record may have been deleted between the listing and this read.
    if (!q.next())
        throw Erro(QStringLiteral("O apontamento %1 não existe mais.").arg(idcoleta));
    RegistroColeta r;
    r.idcoleta = idcoleta;
    for (const QString& coluna : colunasEditaveis())
        r.valores.insert(coluna, q.value(coluna));
    r.aprovado = q.value(QStringLiteral("aprovado")).toString().trimmed();
    const QString tipocoleta = q.value(QStringLiteral("tipocoleta")).toString().trimmed();
    const QVariant idcoletor = q.value(QStringLiteral("idcoletor"));
    r.statussap = estadoSap(conexao, idcoleta, tipocoleta);

    for (const CampoPesquisado& c : camposPesquisados()) {
        const QVariant valor = r.valores.value(c.coluna);
        // An empty reference needs no query. A stored 0 is not empty here and is looked up, giving
        // a name only if such a row exists.
        if (valor.isNull() || comoTexto(valor).isEmpty())
            continue;
        QSqlQuery nome =
            conexao.executar(QStringLiteral("select %1 from %2%3 where %4 = :valor and idunidade = :idunidade").arg(c.nome, c.tabela, nl, c.chave),
                             {{QStringLiteral("valor"), valor}, {QStringLiteral("idunidade"), sessao.IdUnidade}});
        // A reference without a row in this unit gets no entry in nomes, while its value stays in
        // valores.
        if (nome.next())
            r.nomes.insert(c.coluna, nome.value(0).toString().trimmed());
    }
    if (!idcoletor.isNull()) {
        QSqlQuery coletor =
            conexao.executar(QStringLiteral("select descricao from tbcoletor%1 where idcoletor = :idcoletor and idunidade = :idunidade").arg(nl),
                             {{QStringLiteral("idcoletor"), idcoletor}, {QStringLiteral("idunidade"), sessao.IdUnidade}});
        if (coletor.next())
            r.coletor = coletor.value(0).toString().trimmed();
    }
    return r;
}

RegistroColeta novoRegistroColeta()
{
    RegistroColeta r;
    for (const QString& coluna : colunasEditaveis())
        r.valores.insert(coluna, QVariant());
    // Replaces the null just inserted: a new record starts today at midnight.
    r.valores.insert(QStringLiteral("datahora"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    return r;
}

// Judges the values in the form they would be stored, so a reference of 0 counts as empty, whereas
// a quantidade of "0" is text and counts as filled.
bool nadaPreenchido(const ValoresRegistro& editados)
{
    for (const QString& coluna : colunasEditaveis()) {
        // A new record already comes with a moment, so the moment says nothing about what the user
        // entered.
        if (coluna == QLatin1String("datahora"))
            continue;
        const QVariant v = gravado(coluna, editados.value(coluna));
        if (referenciaInteira(coluna) ? v.toInt() != 0 : !v.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

// Returns the words for a message to the user, empty when both are present. gravarRegistroColeta
// does not call it, so acting on the list is up to the caller.
QStringList faltasDoNovoRegistro(const ValoresRegistro& editados)
{
    QStringList faltas;
    if (gravado(QStringLiteral("idmapa"), editados.value(QStringLiteral("idmapa"))).toInt() == 0)
        faltas << QStringLiteral("mapa");
    if (gravado(QStringLiteral("idveiculo"), editados.value(QStringLiteral("idveiculo"))).toString().trimmed().isEmpty())
        faltas << QStringLiteral("veículo");
    return faltas;
}

// Inserts or updates the record and returns its number. original supplies the number and the
// values before the edit; for an insert those values play no part. The checks that need no record
// come before the transaction, and the ones that depend on the stored row come inside it.
int gravarRegistroColeta(Conexao& conexao, const SessaoAtual& sessao, const RegistroColeta& original, const ValoresRegistro& editados, bool insercao)
{
    exigirOperacao(conexao, sessao, insercao ? OperacaoRegistro::Incluir : OperacaoRegistro::Alterar);
    if (insercao && nadaPreenchido(editados))
        throw Recusa(MensagemNadaPreenchido);
    const QDateTime datahora = editados.value(QStringLiteral("datahora")).toDateTime();
    if (!datahora.isValid())
        throw Recusa(QStringLiteral("Informe uma data e hora válidas."));

    Transacao transacao(conexao);
    // One moment for the whole save: it is the collection moment of an insert and the time of all
    // its history rows, which ties them together.
    const QDateTime agora = QDateTime::currentDateTime();
    QVariantMap parametros;
    QStringList atribuicoes;
    for (const QString& coluna : colunasEditaveis()) {
        parametros.insert(coluna, gravado(coluna, editados.value(coluna)));
        atribuicoes << QStringLiteral("%1 = :%1").arg(coluna);
    }
    const QVariant idmapa = parametros.value(QStringLiteral("idmapa"));
    // Both sides are in stored form, so a map that goes from null to 0 has not changed.
    const bool mapaMudou = insercao || gravado(QStringLiteral("idmapa"), original.valores.value(QStringLiteral("idmapa"))) != idmapa;

    int idcoleta = original.idcoleta;
    QString tipoAnterior;
    if (insercao) {
        // Stays null when the unit has no such map; the history below then records no type.
        parametros.insert(QStringLiteral("tipocoleta"), tipoDoMapa(conexao, sessao, idmapa));
        parametros.insert(QStringLiteral("datahoracoleta"), agora);
        parametros.insert(QStringLiteral("idunidade"), sessao.IdUnidade);
        // Columns and placeholders come from the same list of keys, which keeps the two halves of
        // the insert in step whatever the order.
        const QStringList colunas = parametros.keys();
        QStringList marcadores;
        for (const QString& c : colunas)
            marcadores << QLatin1Char(':') + c;
        QSqlQuery q = conexao.executar(QStringLiteral("insert into tbcoleta (%1, aprovado) values (%2, 'N')")
                                           .arg(colunas.join(QStringLiteral(", ")), marcadores.join(QStringLiteral(", "))),
                                       parametros);
        idcoleta = q.lastInsertId().toInt();
        // Without a number the history rows could not point to the record, so the save stops
        // before confirmar.
        if (idcoleta <= 0)
            throw Erro(QStringLiteral("O banco de dados não informou o número do novo apontamento."));
    } else {
        // Read again because the record may have been exported or deleted since it was opened.
        // Unlike the reads for display, this one does without the dialect's hint.
        QSqlQuery atual = conexao.executar(QStringLiteral("select aprovado, tipocoleta from tbcoleta where idcoleta = :idcoleta"),
                                           {{QStringLiteral("idcoleta"), idcoleta}});
        if (!atual.next())
            throw Erro(QStringLiteral("O apontamento %1 não existe mais.").arg(idcoleta));
        tipoAnterior = atual.value(1).toString().trimmed();
        // Decided on the approval and export state of this moment, not on those in original.
        if (!podeEditar(atual.value(0).toString().trimmed(), estadoSap(conexao, idcoleta, tipoAnterior)))
            throw Recusa(MensagemJaExportado);
        if (mapaMudou) {
            const QVariant tipo = tipoDoMapa(conexao, sessao, idmapa);
            // A map not found in the unit leaves the type as it was, since neither the parameter
            // nor the assignment is added.
            if (!tipo.isNull()) {
                parametros.insert(QStringLiteral("tipocoleta"), tipo);
                atribuicoes << QStringLiteral("tipocoleta = :tipocoleta");
            }
        }
        // Used only in the where clause, so it has no entry among the assignments.
        parametros.insert(QStringLiteral("idcoleta"), idcoleta);
        // Any edit takes the approval back, and all editable columns are written, changed or not.
        conexao.executar(
            QStringLiteral("update tbcoleta set aprovado = 'N', %1 where idcoleta = :idcoleta").arg(atribuicoes.join(QStringLiteral(", "))),
            parametros);
    }

    // The history: every column whose value changed, the insert as changes
    // from nothing.
    QList<std::pair<QString, std::pair<QString, QString>>> mudancas;
    for (const QString& coluna : colunasEditaveis()) {
        // Both values go through the same two conversions: a reference that was null and is now 0
        // reads "0" on both sides and leaves no history row.
        const QString antes = insercao ? QString() : comoTexto(gravado(coluna, original.valores.value(coluna)));
        const QString depois = comoTexto(parametros.value(coluna));
        if (antes != depois && !(insercao && depois.isEmpty()))
            mudancas.append({coluna, {antes, depois}});
    }
    // The update above sets 'N' in any case; a history row is due only where an approval was
    // really taken back.
    if (!insercao && original.aprovado == QLatin1String("S"))
        mudancas.append({QStringLiteral("aprovado"), {original.aprovado, QStringLiteral("N")}});
    // The parameter is there for an insert and for an update whose new map was found. On an insert
    // tipoAnterior is empty, so a type that was found is recorded as coming from nothing.
    if (parametros.contains(QStringLiteral("tipocoleta")) && comoTexto(parametros.value(QStringLiteral("tipocoleta"))) != tipoAnterior)
        mudancas.append({QStringLiteral("tipocoleta"), {tipoAnterior, comoTexto(parametros.value(QStringLiteral("tipocoleta")))}});
    for (const auto& [coluna, valores] : mudancas)
        registrarAlteracao(conexao, sessao, idcoleta, agora, coluna, valores.first, valores.second);
    // Record and history become final together; an exception thrown earlier leaves without
    // reaching this line.
    transacao.confirmar();
    return idcoleta;
}

// Marks the record and leaves it in the table. The old mark is read before the update because the
// history needs it, and a second call adds another row, from S to S.
void ignorarApontamento(Conexao& conexao, const SessaoAtual& sessao, int idcoleta)
{
    exigirOperacao(conexao, sessao, OperacaoRegistro::Alterar);
    Transacao transacao(conexao);
    QSqlQuery antes =
        conexao.executar(QStringLiteral("select ignorado from tbcoleta where idcoleta = :idcoleta"), {{QStringLiteral("idcoleta"), idcoleta}});
    if (!antes.next())
        throw Erro(QStringLiteral("O apontamento %1 não existe mais.").arg(idcoleta));
    const QString anterior = antes.value(0).toString().trimmed();
    conexao.executar(QStringLiteral("update tbcoleta set ignorado = 'S' where idcoleta = :idcoleta"), {{QStringLiteral("idcoleta"), idcoleta}});
    registrarAlteracao(conexao, sessao, idcoleta, QDateTime::currentDateTime(), QStringLiteral("ignorado"), anterior, QStringLiteral("S"));
    transacao.confirmar();
}

// The findings come in whatever order the database gives them; a record without any gives an empty
// list.
QStringList constatacoesDoRegistro(Conexao& conexao, int idcoleta)
{
    QStringList textos;
    conexao.percorrer(QStringLiteral("select consistencia from tbconsistencia%1 where idcoleta = :idcoleta").arg(conexao.dialeto().hintNolock()),
                      {{QStringLiteral("idcoleta"), idcoleta}}, [&](QSqlQuery& q) { textos << q.value(0).toString(); });
    return textos;
}

// The rows of one save share the same moment, so idalteracao decides their order among themselves.
QList<AlteracaoRegistro> historicoDoRegistro(Conexao& conexao, int idcoleta)
{
    QList<AlteracaoRegistro> historico;
    conexao.percorrer(
        QStringLiteral("select datahora, login, coluna, valoranterior, valornovo from tbcoletaalteracao%1 "
                       "where idcoleta = :idcoleta order by datahora, idalteracao")
            .arg(conexao.dialeto().hintNolock()),
        {{QStringLiteral("idcoleta"), idcoleta}}, [&](QSqlQuery& q) {
            historico.append({q.value(0).toDateTime(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()});
        });
    return historico;
}

// Reports the first problem only, with the field it belongs to, in the order old value, new value,
// reason.
RecusaTroca validarTroca(const TrocaHodometro& troca)
{
    // Whole numbers of one to nine digits, with blanks allowed around them. A sign, a decimal
    // comma or an empty text is refused, and the largest value, 999999999, still fits an int.
    static const QRegularExpression inteiro(QStringLiteral("^\\s*[0-9]{1,9}\\s*$"));
    if (!inteiro.match(troca.valorAnterior).hasMatch())
        return {RecusaTroca::Campo::ValorAnterior, QStringLiteral("Favor informar um valor válido para o campo VALOR ANTERIOR.")};
    if (!inteiro.match(troca.valorAtual).hasMatch())
        return {RecusaTroca::Campo::ValorAtual, QStringLiteral("Favor informar um valor válido para o campo VALOR ATUAL.")};
    if (troca.motivo.trimmed().isEmpty())
        return {RecusaTroca::Campo::Motivo, QStringLiteral("Favor informar o motivo da troca.")};
    return {};
}

void registrarTrocaHodometro(Conexao& conexao, const SessaoAtual& sessao, const TrocaHodometro& troca)
{
    exigirOperacao(conexao, sessao, OperacaoRegistro::Incluir);
    // Checked here because validarTroca does not look at the vehicle.
    if (troca.idveiculo.trimmed().isEmpty())
        throw Recusa(MensagemTrocaSemVeiculo);
    // The same rules again at the point of writing, so the two toInt calls below cannot fail or
    // overflow.
    const RecusaTroca recusa = validarTroca(troca);
    if (recusa.campo != RecusaTroca::Campo::Nenhum)
        throw Recusa(recusa.mensagem);
    const QDate dia = TextoParaData(troca.dataTroca);
    Transacao transacao(conexao);
    // The day of the exchange is stored at midnight and the moment of entry apart from it. The
    // reason is cut to 200 characters and the login to 20.
    conexao.executar(QStringLiteral("insert into tbtrocakmhora (datahoralancamento, datatroca, idveiculo, motivo, novovalor, valoranterior, login) "
                                    "values (:agora, :datatroca, :idveiculo, :motivo, :novovalor, :valoranterior, :login)"),
                     {{QStringLiteral("agora"), QDateTime::currentDateTime()},
                      {QStringLiteral("datatroca"), QDateTime(dia, QTime(0, 0))},
                      {QStringLiteral("idveiculo"), troca.idveiculo.trimmed()},
                      {QStringLiteral("motivo"), troca.motivo.left(200)},
                      {QStringLiteral("novovalor"), troca.valorAtual.trimmed().toInt()},
                      {QStringLiteral("valoranterior"), troca.valorAnterior.trimmed().toInt()},
                      {QStringLiteral("login"), sessao.Login.left(20)}});
    transacao.confirmar();
}

} // namespace quarvo
