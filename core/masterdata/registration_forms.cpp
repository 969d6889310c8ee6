/*
 * Describes the registration windows as data: title, action, dataset, fields, search columns and
 * the places where a code is used. Small builders fill the field and window structures, montar
 * assembles the list once, and the company's definition is built separately. The dataset names
 * must match those registered in Dados, since they are the link between a window and its data. Two
 * helpers work from these definitions: usosDoCodigo counts the rows that refer to a code, and
 * semPontuacao reduces masked text to digits.
 */
#include "core/masterdata/registration_forms.h"

#include "core/db/connection.h"

#include <QSqlQuery>

namespace quarvo {

using namespace Qt::StringLiterals;
using Tipo = CampoCadastro::Tipo;

namespace {

// Base of the other field builders, which call it and then change what differs. The field type is
// left at the default of CampoCadastro.
CampoCadastro texto(const QString& rotulo, const QString& coluna, int tamanho, bool maiusculas = false)
{
    CampoCadastro c;
    c.rotulo = rotulo;
    c.coluna = coluna;
    c.tamanho = tamanho;
    c.maiusculas = maiusculas;
    return c;
}

// A size of 0 means that the caller gave none, as with the whole-number fields.
CampoCadastro deTipo(const QString& rotulo, const QString& coluna, Tipo tipo, int tamanho = 0)
{
    CampoCadastro c = texto(rotulo, coluna, tamanho);
    c.tipo = tipo;
    return c;
}

// Each pair holds the label first and the stored value second, so "Equipamento próprio" is kept as
// "EP".
CampoCadastro lista(const QString& rotulo, const QString& coluna, QList<QPair<QString, QString>> itens)
{
    CampoCadastro c = deTipo(rotulo, coluna, Tipo::Lista);
    c.itens = std::move(itens);
    return c;
}

// Used for people and vehicles alike, so that both identifiers are entered in the same form: up to
// 12 hexadecimal characters in capitals. Only aparar differs between the two.
CampoCadastro identificador(const QString& coluna, bool aparar)
{
    CampoCadastro c = deTipo(u"Identificador"_s, coluna, Tipo::Hexadecimal, 12);
    c.maiusculas = true;
    c.aparar = aparar;
    c.leitorIButton = true;
    return c;
}

// Sets what every window has; flags, fields, search and uses keep their defaults until the caller
// fills them.
DefinicaoCadastro cadastro(const QString& classe, const QString& titulo, const QString& acao, const QString& dataset, const QString& tabela,
                           const QString& chave)
{
    DefinicaoCadastro d;
    d.classe = classe;
    d.titulo = titulo;
    d.acao = acao;
    d.dataset = dataset;
    d.tabela = tabela;
    d.chave = chave;
    return d;
}

// valorDaChave and valorDoNome are zero-based positions in colunas, not in titulos. Reordering the
// columns means changing both numbers too.
void pesquisa(DefinicaoCadastro& d, QStringList titulos, QStringList colunas, int valorDaChave, int valorDoNome)
{
    d.titulosPesquisa = std::move(titulos);
    d.colunasPesquisa = std::move(colunas);
    d.valorDaChave = valorDaChave;
    d.valorDoNome = valorDoNome;
}

QList<DefinicaoCadastro> montar()
{
    QList<DefinicaoCadastro> todos;
    {
        auto d = cadastro(u"TfApontador"_s, u"Apontadores"_s, u"acCadApontadores"_s, u"tbApontador"_s, u"tbapontador"_s, u"idapontador"_s);
        // Set where the key is text; the windows whose key is a whole number leave it off.
        d.chaveTexto = true;
        d.campos = {identificador(u"idapontador"_s, false),
                    lista(u"Tipo de apontador"_s, u"tipo"_s,
                          {{u"Apontador"_s, u"APONTADOR"_s},
                           {u"Motorista"_s, u"MOTORISTA"_s},
                           {u"Operador"_s, u"OPERADOR"_s},
                           {u"Lubrificador"_s, u"LUBRIFICADOR"_s},
                           {u"Carreteiro"_s, u"CARRETEIRO"_s},
                           {u"Mecânico"_s, u"MECANICO"_s}}),
                    texto(u"Nome"_s, u"nome"_s, 50, true)};
        pesquisa(d, {u"Identificador"_s, u"Nome"_s, u"Tipo"_s}, {u"idapontador"_s, u"nome"_s, u"tipo"_s}, 0, 0);
        // The same person can appear in a collection row under six different roles, so each column
        // is listed. The false on the last entry makes usosDoCodigo count across all units for
        // that table.
        d.usos = {{u"tbcoleta"_s, u"idapontador"_s},
                  {u"tbcoleta"_s, u"idmotorista"_s},
                  {u"tbcoleta"_s, u"idoperador"_s},
                  {u"tbcoleta"_s, u"idlubrificador"_s},
                  {u"tbcoleta"_s, u"idcarreteiro"_s},
                  {u"tbcoleta"_s, u"idmecanico"_s},
                  {u"tbresponsavel"_s, u"idapontador"_s, false}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfOperacao"_s, u"Operação"_s, u"acCadOperacoes"_s, u"tbOperacao"_s, u"tboperacao"_s, u"idoperacao"_s);
        d.campos = {deTipo(u"Código da operação"_s, u"idoperacao"_s, Tipo::Inteiro), deTipo(u"Fator"_s, u"fator"_s, Tipo::Inteiro),
                    texto(u"Descrição"_s, u"descricao"_s, 40)};
        pesquisa(d, {u"Código operação"_s, u"Descrição"_s}, {u"idoperacao"_s, u"descricao"_s}, 0, 1);
        d.usos = {{u"tbcoleta"_s, u"idoperacao"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfTipoAbastecimento"_s, u"Abastecimentos"_s, u"acCadTiposAbastecimentos"_s, u"tbTipoAbastece"_s, u"tbtipoabastece"_s,
                          u"idabastece"_s);
        d.campos = {deTipo(u"Código de abastecimento"_s, u"idabastece"_s, Tipo::Inteiro), texto(u"Descrição"_s, u"descricao"_s, 35)};
        // The description comes first here, so the key is at position 1 and the name at position
        // 0, the reverse of the operations above.
        pesquisa(d, {u"Descrição"_s, u"Código"_s}, {u"descricao"_s, u"idabastece"_s}, 1, 0);
        d.usos = {{u"tbcoleta"_s, u"idtipoabastece"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfCompartimento"_s, u"Compartimento"_s, u"acCadCompartimentos"_s, u"tbCompartimento"_s, u"tbcompartimento"_s,
                          u"idcompartimento"_s);
        d.campos = {deTipo(u"Código do compartimento"_s, u"idcompartimento"_s, Tipo::Inteiro),
                    texto(u"Nome do compartimento"_s, u"nomecompartimento"_s, 45), texto(u"Capacidade"_s, u"capacidade"_s, 5)};
        pesquisa(d, {u"Descrição"_s, u"Código"_s}, {u"nomecompartimento"_s, u"idcompartimento"_s}, 1, 0);
        d.usos = {{u"tbcoleta"_s, u"idcompartimento"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfTipoMaterial"_s, u"Tipo de material"_s, u"acCadTiposMateriais"_s, u"tbTipoMaterial"_s, u"tbtipomaterial"_s,
                          u"idtipomaterial"_s);
        d.campos = {deTipo(u"Código Tipo de Material"_s, u"idtipomaterial"_s, Tipo::Inteiro), texto(u"Descrição"_s, u"descricao"_s, 70, true)};
        pesquisa(d, {u"Código material"_s, u"Descrição"_s}, {u"idtipomaterial"_s, u"descricao"_s}, 0, 1);
        d.usos = {{u"tbcoleta"_s, u"idtipomaterial"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfDiagramaRede"_s, u"Objeto de custo"_s, u"acCadDiagrama"_s, u"tbDiagrama"_s, u"tbdiagrama"_s, u"codarg"_s);
        d.chaveTexto = true;
        // codarg is the key, while codkelv is a second code limited to nine digits and is
        // searchable as well.
        d.campos = {texto(u"Código"_s, u"codarg"_s, 20), texto(u"Descrição"_s, u"descricao"_s, 50),
                    deTipo(u"Código a digitar no relógio"_s, u"codkelv"_s, Tipo::Digitos, 9)};
        pesquisa(d, {u"Código"_s, u"Código relógio"_s, u"Descrição"_s}, {u"codarg"_s, u"codkelv"_s, u"descricao"_s}, 0, 0);
        d.usos = {{u"tbcoleta"_s, u"codarg"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfLocalOperacao"_s, u"Local de operação"_s, u"acCadLocaisOperacao"_s, u"tbLocalOperacao"_s, u"tblocaloperacao"_s,
                          u"idlocal"_s);
        d.campos = {deTipo(u"Código do local"_s, u"idlocal"_s, Tipo::Inteiro), texto(u"Nome do local"_s, u"nomelocal"_s, 35)};
        pesquisa(d, {u"Código local"_s, u"Descrição"_s}, {u"idlocal"_s, u"nomelocal"_s}, 0, 1);
        d.usos = {{u"tbcoleta"_s, u"idlocal"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfVeiculo"_s, u"Veículos"_s, u"acCadVeiculos"_s, u"tbVeiculo"_s, u"tbveiculo"_s, u"idveiculo"_s);
        d.chaveTexto = true;
        CampoCadastro tipo = deTipo(u"Tipo de veículo"_s, u"idtipoveiculo"_s, Tipo::Consulta);
        // The code comes first and the description second, the opposite of the pairs given to
        // lista. The :pidunidade placeholder keeps the choice to the types of one unit.
        tipo.consulta = u"select idtipoveiculo, descricao from tbtipoveiculo where idunidade = :pidunidade order by descricao"_s;
        d.campos = {identificador(u"idveiculo"_s, true), tipo,
                    lista(u"Propriedade"_s, u"formapropriedade"_s, {{u"Carreteiro"_s, u"CT"_s}, {u"Equipamento próprio"_s, u"EP"_s}}),
                    texto(u"Nome do veículo"_s, u"nomeveiculo"_s, 30), deTipo(u"Código manual"_s, u"codigo"_s, Tipo::Digitos, 9)};
        pesquisa(d, {u"Nome do Veículo"_s, u"Identificador"_s, u"Código manual"_s}, {u"nomeveiculo"_s, u"idveiculo"_s, u"codigo"_s}, 1, 0);
        // A vehicle is referred to by two columns of tbcoleta, and both block a code that is in
        // use; tbtrocakmhora is counted without the unit.
        d.usos = {{u"tbcoleta"_s, u"idveiculo"_s}, {u"tbcoleta"_s, u"idveiculocarga"_s}, {u"tbtrocakmhora"_s, u"idveiculo"_s, false}};
        d.colunaDoEquipamentoSap = u"nomeveiculo"_s;
        todos.append(d);
    }
    {
        auto d =
            cadastro(u"TfTipoVeiculo"_s, u"Tipos de veículos"_s, u"acCadTiposVeiculos"_s, u"tbTipoVeiculo"_s, u"tbtipoveiculo"_s, u"idtipoveiculo"_s);
        d.campos = {deTipo(u"Código"_s, u"idtipoveiculo"_s, Tipo::Inteiro), texto(u"Descrição"_s, u"descricao"_s, 35)};
        pesquisa(d, {u"Código tipo de veículo"_s, u"Descrição"_s}, {u"idtipoveiculo"_s, u"descricao"_s}, 0, 1);
        // Vehicle types are referred to by the vehicles themselves, so the count looks in
        // tbveiculo and not in tbcoleta.
        d.usos = {{u"tbveiculo"_s, u"idtipoveiculo"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfTipoOleo"_s, u"Tipos de óleos"_s, u"acCadTipoOleo"_s, u"tbTipoOleo"_s, u"tbtipooleo"_s, u"idtipooleo"_s);
        CampoCadastro codigo = deTipo(u"Código de tipo de óleo"_s, u"idtipooleo"_s, Tipo::Inteiro);
        CampoCadastro sap = texto(u"Código SAP"_s, u"codigosap"_s, 20, true);
        d.campos = {codigo, texto(u"Descrição"_s, u"descricao"_s, 40), sap};
        pesquisa(d, {u"Descrição"_s, u"Código"_s}, {u"descricao"_s, u"idtipooleo"_s}, 1, 0);
        d.usos = {{u"tbcoleta"_s, u"idtipooleo"_s}};
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfOcorrencia"_s, u"Ocorrências"_s, u"acCadOcorrencias"_s, u"tbOcorrencia"_s, u"tbocorrencia"_s, u"idocorrencia"_s);
        d.campos = {deTipo(u"Nº da ocorrência"_s, u"idocorrencia"_s, Tipo::Inteiro), texto(u"Descrição"_s, u"descricao"_s, 50)};
        pesquisa(d, {u"Código"_s, u"Descrição"_s}, {u"idocorrencia"_s, u"descricao"_s}, 0, 1);
        d.usos = {{u"tbcoleta"_s, u"idocorrencia"_s}};
        d.nota = u"Ao registrar o apontamento, use 1 para Sim e 2 para Não."_s;
        todos.append(d);
    }
    {
        auto d = cadastro(u"TfUnidade"_s, u"Unidades"_s, u"acCadUnidade"_s, u"tbUnidade"_s, u"tbunidade"_s, u"idunidade"_s);
        // The database gives the number, so the key has no field in campos.
        d.chaveGerada = true;
        d.campos = {texto(u"Descrição"_s, u"nomeunidade"_s, 45), texto(u"ID Centro"_s, u"idcentro"_s, 4, true)};
        // There are two columns for one title: idunidade is at position 1 to supply the key but
        // has no heading of its own.
        pesquisa(d, {u"Unidade"_s}, {u"nomeunidade"_s, u"idunidade"_s}, 1, 0);
        d.filtroEmpresa = true;
        todos.append(d);
    }
    return todos;
}

} // namespace

// Built on the first call and kept until the program ends, so references and pointers to the
// entries stay valid.
const QList<DefinicaoCadastro>& cadastros()
{
    static const QList<DefinicaoCadastro> todos = montar();
    return todos;
}

const DefinicaoCadastro& cadastroEmpresa()
{
    static const DefinicaoCadastro empresa = [] {
        auto d = cadastro(u"TfEmpresa"_s, u"Empresa"_s, u"acCadEmpresa"_s, u"tbEmpresa"_s, u"tbempresa"_s, u"idempresa"_s);
        d.chaveGerada = true;
        // The size counts digits without punctuation: the mask has eight digit places plus a
        // hyphen, and the size is 8. The CNPJ follows the same rule with 14.
        CampoCadastro cep = texto(u"Ce&p"_s, u"cep"_s, 8);
        cep.mascara = u"99999-999"_s;
        CampoCadastro cnpj = texto(u"C&NPJ"_s, u"cnpj"_s, 14);
        cnpj.mascara = u"99.999.999/9999-99"_s;
        CampoCadastro telefone = texto(u"&Telefone"_s, u"telefone1"_s, 10);
        // In a Qt input mask 9 is a required digit and # an optional one, so the last four places
        // may stay empty. Two, four and four places make the size of 10.
        telefone.mascara = u"(99) 9999-####"_s;
        // Copied after the mask is set, so the fax inherits the mask and the size; the label and
        // the column must then be replaced, or both fields would edit telefone1.
        CampoCadastro fax = telefone;
        fax.rotulo = u"Fa&x"_s;
        fax.coluna = u"telefone2"_s;
        CampoCadastro pagina = texto(u"&Home Page"_s, u"homepage"_s, 40);
        pagina.minusculas = true;
        CampoCadastro email = texto(u"E-&mail"_s, u"email"_s, 40);
        email.minusculas = true;
        // The letter after each & is the field's keyboard shortcut in Qt. The ten letters differ,
        // and a new label needs one that is still free.
        d.campos = {texto(u"N&ome da Empresa"_s, u"nome"_s, 60, true),
                    texto(u"Ende&reço"_s, u"endereco"_s, 40, true),
                    texto(u"&Bairro"_s, u"bairro"_s, 35, true),
                    cep,
                    cnpj,
                    texto(u"Inscrição E&stadual"_s, u"ie"_s, 20, true),
                    telefone,
                    fax,
                    pagina,
                    email};
        // The key is the third column, position 2, and has no title; the name is at position 0.
        pesquisa(d, {u"Descrição"_s, u"CNPJ"_s}, {u"nome"_s, u"cnpj"_s, u"idempresa"_s}, 2, 0);
        return d;
    }();
    return empresa;
}

// The twelve windows of cadastros come first and the company last, thirteen in all. The pointers
// refer to the static definitions, so the caller must not delete them.
QList<const DefinicaoCadastro*> todosOsCadastros()
{
    QList<const DefinicaoCadastro*> todos;
    for (const DefinicaoCadastro& d : cadastros())
        todos.append(&d);
    todos.append(&cadastroEmpresa());
    return todos;
}

// Adds up one count for each entry in usos. A row that names the same person as driver and as
// operator counts twice, so the result tells whether a code is in use rather than how many rows
// use it. With no entries it is 0 and no query runs.
int usosDoCodigo(Conexao& conexao, const DefinicaoCadastro& definicao, const QVariant& codigo, int idunidade)
{
    int total = 0;
    for (const UsoDoCodigo& uso : definicao.usos) {
        QVariantMap parametros = {{u"codigo"_s, codigo}};
        // The parameter goes in under the same condition as the clause that names it, so statement
        // and parameters always agree.
        if (uso.porUnidade)
            parametros.insert(u"idunidade"_s, idunidade);
        // Table and column names cannot be bound as parameters, so they are put into the text and
        // must come from the definitions, never from typed input; the code itself is bound. For an
        // operation the result is "select count(*) from tbcoleta where idoperacao = :codigo and
        // idunidade = :idunidade".
        QSqlQuery q = conexao.executar(u"select count(*) from %1 where %2 = :codigo%3"_s.arg(
                                           uso.tabela, uso.coluna, uso.porUnidade ? u" and idunidade = :idunidade"_s : QString()),
                                       parametros);
        if (q.next())
            total += q.value(0).toInt();
    }
    return total;
}

// Turns masked text into its stored form: "12345-678" with the CEP mask becomes "12345678", which
// fits the field's size of 8.
QString semPontuacao(const QString& texto, const QString& mascara)
{
    // Without a mask the punctuation belongs to the value, as in an e-mail address, so the text is
    // returned unchanged.
    if (mascara.isEmpty())
        return texto;
    QString digitos;
    // Everything that is not a digit is dropped, blanks of unfilled places included, so a mask
    // left empty gives an empty text.
    for (QChar c : texto)
        if (c.isDigit())
            digitos.append(c);
    return digitos;
}

} // namespace quarvo
