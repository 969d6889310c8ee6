/*
 * Holds the SQL that builds a new database on MySQL or SQL Server, as plain text, and cuts such
 * text into single statements. scriptCriacao joins the tables for the given server with the
 * initial rows common to both; dividirScript turns the result into 39 statements, 32 tables and 7
 * inserts, to be run in that order. comandosVersao1 adds columns that neither table text has, so
 * its statements come after the tables exist. Nothing here opens a connection or keeps state: the
 * functions only return text.
 */
#include "core/schema/creation_scripts.h"

namespace quarvo {

namespace {

// Shared by both scripts; the administrator row differs only in the digest.
constexpr char LinhasIniciais[] = R"SQL(
insert into tbpais (idpais, nome) values ('BRA','Brasil');
insert into tbestado (idpais, idestado, nome) values ('BRA','MG','Minas Gerais');
insert into tbcidade (idestado, idpais, nomecidade) values ('MG','BRA','Belo Horizonte');
insert into tbempresa (nome, idcidade) values ('Empresa inicial',1);
insert into tbunidade (nomeunidade, idempresa) values ('Unidade inicial',1);
insert into tbusuario (login, idempresa, nomeusuario, acessointegral, todosmenus, criarusuario, todasoperacoes, opincluir, opalterar, opexcluir, opimprimir, ativo, senha) values ('ADMINISTRADOR', 1, 'Administrador', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', %1);
insert into tbusuarioempresa (idunidade, idempresa, login) values (1,1,'ADMINISTRADOR');
)SQL";

// No foreign keys are declared, so the server does not check ids between tables and their order
// here is free. The number in int(11) or int(10) is a display width and does not limit the range.
// In tbunidade, idunidade leads the key because InnoDB wants an AUTO_INCREMENT column at the head
// of an index. The SAP status of tbhproducao and tbhmecanica already accepts 'E', the same
// definition comandoPermitirRejeicaoSap writes, while tbccombustivel uses char(1). valorabastecido
// has no decimals here, so 12.75 is stored as 13.
constexpr char TabelasMySQL[] = R"SQL(
CREATE TABLE tbpais (
  Idpais varchar(3) NOT NULL,
  nome varchar(35) NOT NULL,
  PRIMARY KEY (Idpais)
);
CREATE TABLE tbestado (
  Idpais varchar(3) NOT NULL,
  idestado varchar(2) NOT NULL,
  nome varchar(40) NOT NULL,
  PRIMARY KEY (idestado)
);
CREATE TABLE tbcidade (
  idcidade int(11) NOT NULL AUTO_INCREMENT,
  idestado varchar(2) NOT NULL,
  Idpais varchar(3) NOT NULL,
  nomecidade varchar(50) NOT NULL,
  PRIMARY KEY (idcidade)
);
CREATE TABLE tbempresa (
  idempresa int(11) NOT NULL AUTO_INCREMENT,
  nome varchar(60) DEFAULT NULL,
  endereco varchar(40) DEFAULT NULL,
  bairro varchar(35) DEFAULT NULL,
  cep varchar(8) DEFAULT NULL,
  ie varchar(20) DEFAULT NULL,
  telefone1 varchar(10) DEFAULT NULL,
  cnpj varchar(18) DEFAULT NULL,
  telefone2 varchar(10) DEFAULT NULL,
  idcidade int(11) NOT NULL,
  homepage varchar(40) DEFAULT NULL,
  email varchar(40) DEFAULT NULL,
  logomarca longblob,
  tipo int(11) DEFAULT NULL,
  PRIMARY KEY (idempresa)
);
CREATE TABLE tbunidade (
  idunidade int(11) NOT NULL AUTO_INCREMENT,
  idempresa int(11) NOT NULL,
  nomeunidade varchar(45) NOT NULL,
  idcentro varchar(4) DEFAULT NULL,
  PRIMARY KEY (idunidade,idempresa)
);
CREATE TABLE tbusuario (
  login varchar(20) NOT NULL,
  idempresa int(11) NOT NULL,
  senha text NOT NULL,
  nomeusuario varchar(45) NOT NULL,
  opincluir varchar(1) DEFAULT NULL,
  email varchar(100) DEFAULT NULL,
  opalterar varchar(1) DEFAULT NULL,
  telefone varchar(10) DEFAULT NULL,
  ramal varchar(7) DEFAULT NULL,
  opexcluir varchar(1) DEFAULT NULL,
  celular varchar(10) DEFAULT NULL,
  opimprimir varchar(1) DEFAULT NULL,
  ativo varchar(1) DEFAULT NULL,
  acessointegral varchar(1) DEFAULT NULL,
  todosmenus varchar(1) DEFAULT NULL,
  todasoperacoes varchar(1) DEFAULT NULL,
  criarusuario varchar(1) DEFAULT NULL,
  datacriacao datetime DEFAULT NULL,
  logincriacao varchar(10) DEFAULT NULL,
  exportaabastecimento varchar(1) DEFAULT NULL,
  exportahoramecanica varchar(1) DEFAULT NULL,
  exportaproducao varchar(1) DEFAULT NULL,
  PRIMARY KEY (login,idempresa)
);
CREATE TABLE tbusuarioempresa (
  idunidade int(11) NOT NULL,
  idempresa int(11) NOT NULL,
  login varchar(20) NOT NULL,
  PRIMARY KEY (idunidade,idempresa,login)
);
CREATE TABLE tbmenu (
  login varchar(20) NOT NULL,
  nomemenu varchar(200) NOT NULL,
  descricao varchar(200) DEFAULT NULL,
  Itemacesso varchar(1) NOT NULL,
  opincluir varchar(1) NOT NULL,
  opalterar varchar(1) NOT NULL,
  opexcluir varchar(1) NOT NULL,
  opimprimir varchar(1) NOT NULL,
  Usuarioliberacao varchar(20) NOT NULL,
  Datalib datetime NOT NULL,
  idempresa int(11) NOT NULL,
  PRIMARY KEY (login,idempresa,nomemenu)
);
CREATE TABLE tbapontador (
  idapontador varchar(12) NOT NULL,
  nome varchar(50) DEFAULT NULL,
  tipo varchar(12) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  ibutton12 varchar(12) DEFAULT NULL,
  PRIMARY KEY (idapontador)
);
CREATE TABLE tbveiculo (
  idveiculo char(12) NOT NULL,
  idtipoveiculo int(11) DEFAULT NULL,
  formapropriedade varchar(2) DEFAULT NULL,
  nomeveiculo varchar(30) DEFAULT NULL,
  codigo int(11) DEFAULT NULL,
  idunidade int(11) DEFAULT NULL,
  ibutton12 varchar(12) DEFAULT NULL,
  PRIMARY KEY (idveiculo)
);
CREATE TABLE tbtipoveiculo (
  idtipoveiculo int(11) NOT NULL,
  descricao varchar(35) DEFAULT NULL,
  tipoveiculo varchar(50) DEFAULT NULL,
  idunidade int(11) DEFAULT NULL,
  PRIMARY KEY (idtipoveiculo)
);
CREATE TABLE tboperacao (
  idoperacao int(10) NOT NULL,
  descricao varchar(40) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  fator int DEFAULT NULL,
  PRIMARY KEY (idoperacao)
);
CREATE TABLE tbtipoabastece (
  idabastece int(10) NOT NULL,
  descricao varchar(35) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idabastece)
);
CREATE TABLE tbtipomaterial (
  idtipomaterial int(10) NOT NULL,
  descricao varchar(70) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idtipomaterial)
);
CREATE TABLE tbtipomaterialabastece (
  idtipomaterialabastece int(10) NOT NULL,
  descricao varchar(70) DEFAULT NULL,
  codigomaterial varchar(50) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idtipomaterialabastece)
);
CREATE TABLE tbtipooleo (
  idtipooleo int(11) NOT NULL,
  descricao varchar(40) DEFAULT NULL,
  idunidade int(11) DEFAULT NULL,
  codigosap varchar(20) DEFAULT NULL,
  PRIMARY KEY (idtipooleo)
);
CREATE TABLE tblocaloperacao (
  idlocal int(10) NOT NULL,
  nomelocal varchar(35) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idlocal)
);
CREATE TABLE tbcompartimento (
  idcompartimento int(11) NOT NULL,
  nomecompartimento varchar(45) DEFAULT NULL,
  idunidade int(11) DEFAULT NULL,
  capacidade varchar(5) DEFAULT NULL,
  PRIMARY KEY (idcompartimento)
);
CREATE TABLE tbdiagrama (
  codarg varchar(20) NOT NULL,
  descricao varchar(50) DEFAULT NULL,
  codkelv int(10) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (codarg)
);
CREATE TABLE tbocorrencia (
  idocorrencia int NOT NULL,
  idunidade int NOT NULL,
  descricao varchar(50) DEFAULT NULL,
  PRIMARY KEY (idocorrencia,idunidade)
);
CREATE TABLE tbcoletor (
  idcoletor int(11) NOT NULL,
  descricao varchar(40) DEFAULT NULL,
  idgrupomapa int(11) DEFAULT NULL,
  idunidade int(11) NOT NULL,
  iddeposito varchar(4) DEFAULT NULL,
  idcentro varchar(4) DEFAULT NULL,
  PRIMARY KEY (idcoletor,idunidade)
);
CREATE TABLE tbresponsavel (
  idcoletor int(11) NOT NULL,
  idapontador varchar(12) NOT NULL,
  PRIMARY KEY (idcoletor,idapontador)
);
CREATE TABLE tbmapa (
  idmapa int(10) NOT NULL,
  descricao varchar(50) DEFAULT NULL,
  tipomapa varchar(20) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idmapa)
);
CREATE TABLE tbmapaaponta (
  idmapaaponta int(10) NOT NULL AUTO_INCREMENT,
  idmapa int(10) DEFAULT NULL,
  ordem int(10) DEFAULT NULL,
  origemcoletor char(1) DEFAULT NULL,
  mensagem varchar(8) DEFAULT NULL,
  origemdados int(10) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idmapaaponta)
);
CREATE TABLE tbgrupomapa (
  idgrupomapa int(10) NOT NULL AUTO_INCREMENT,
  descricao varchar(50) DEFAULT NULL,
  idunidade int(10) DEFAULT NULL,
  PRIMARY KEY (idgrupomapa)
);
CREATE TABLE tbgrupomapaitens (
  idgrupomapa int(10) NOT NULL,
  idmapa int(10) NOT NULL,
  idunidade int DEFAULT NULL,
  PRIMARY KEY (idgrupomapa,idmapa)
);
CREATE TABLE tbcoleta (
  idcoleta int(11) NOT NULL AUTO_INCREMENT,
  tipocoleta char(2) DEFAULT NULL,
  idmapa int(11) DEFAULT NULL,
  idcoletor int(11) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  datahoracoleta datetime DEFAULT NULL,
  aprovado char(1) DEFAULT NULL,
  consistenciaok char(1) DEFAULT NULL,
  valor varchar(10) DEFAULT NULL,
  quantidade varchar(10) DEFAULT NULL,
  hodometro varchar(10) DEFAULT NULL,
  idveiculocarga varchar(12) DEFAULT NULL,
  codarg varchar(20) DEFAULT NULL,
  idtipomaterial int(11) DEFAULT NULL,
  idlocal int(11) DEFAULT NULL,
  idoperacao int(11) DEFAULT NULL,
  idabastece int(11) DEFAULT NULL,
  idtipoabastece int(11) DEFAULT NULL,
  idcompartimento int(11) DEFAULT NULL,
  idocorrencia int(11) DEFAULT NULL,
  idveiculo varchar(12) DEFAULT NULL,
  idapontador varchar(12) DEFAULT NULL,
  idmotorista varchar(12) DEFAULT NULL,
  idoperador varchar(12) DEFAULT NULL,
  idlubrificador varchar(12) DEFAULT NULL,
  idcarreteiro varchar(12) DEFAULT NULL,
  idmecanico varchar(12) DEFAULT NULL,
  idunidade int(11) DEFAULT NULL,
  idtipooleo int(11) DEFAULT NULL,
  idit int(11) DEFAULT NULL,
  idft int(11) DEFAULT NULL,
  PRIMARY KEY (idcoleta)
);
CREATE TABLE tbconsistencia (
  idcoleta int(11) NOT NULL,
  consistencia varchar(100) NOT NULL
);
CREATE TABLE tbtrocakmhora (
  idtrocakmhora int(11) NOT NULL AUTO_INCREMENT,
  idveiculo varchar(12) DEFAULT NULL,
  datatroca datetime DEFAULT NULL,
  valoranterior int(11) DEFAULT NULL,
  novovalor int(11) DEFAULT NULL,
  login varchar(20) DEFAULT NULL,
  motivo varchar(200) DEFAULT NULL,
  datahoralancamento datetime DEFAULT NULL,
  PRIMARY KEY (idtrocakmhora)
);
CREATE TABLE tbhproducao (
  idequipamento varchar(18) NOT NULL,
  dtapontamento datetime NOT NULL,
  posicao decimal(10,2) DEFAULT NULL,
  valorKMhora decimal(10,2) DEFAULT NULL,
  diagrama varchar(20) NOT NULL,
  statusaprovado enum('S','N') NOT NULL,
  statusSap enum('S','N','E') NOT NULL,
  usuario varchar(50) NOT NULL
);
CREATE TABLE tbccombustivel (
  idequipamento varchar(18) NOT NULL,
  dtapontamento datetime NOT NULL,
  iddeposito varchar(4) DEFAULT NULL,
  compartimento varchar(250) NOT NULL,
  valorabastecido decimal(18,0) NOT NULL,
  tipooperacao varchar(2) NOT NULL,
  diagrama varchar(20) DEFAULT NULL,
  statusaprovado enum('S','N') NOT NULL,
  statussap char(1) NOT NULL,
  tipooleo varchar(20) DEFAULT NULL,
  usuario varchar(50) NOT NULL
);
CREATE TABLE tbhmecanica (
  idcentro varchar(4) NOT NULL,
  dtapontamento datetime NOT NULL,
  idequipamento varchar(18) NOT NULL,
  horaapurada decimal(10,2) NOT NULL,
  statusaprovado enum('S','N') NOT NULL,
  statussap enum('S','N','E') NOT NULL,
  usuario varchar(50) NOT NULL
);
)SQL";

constexpr char TabelasSqlServer[] = R"SQL(
CREATE TABLE tbpais (
  Idpais varchar(3) NOT NULL,
  nome varchar(35) NOT NULL,
  PRIMARY KEY (Idpais)
);
CREATE TABLE tbestado (
  Idpais varchar(3) NOT NULL,
  idestado varchar(2) NOT NULL,
  nome varchar(40) NOT NULL,
  PRIMARY KEY (idestado)
);
CREATE TABLE tbcidade (
  idcidade int IDENTITY(1,1) NOT NULL,
  idestado varchar(2) NOT NULL,
  Idpais varchar(3) NOT NULL,
  nomecidade varchar(50) NOT NULL,
  PRIMARY KEY (idcidade)
);
CREATE TABLE tbempresa (
  idempresa int IDENTITY(1,1) NOT NULL,
  nome varchar(60) NOT NULL,
  endereco varchar(40) NULL,
  bairro varchar(35) NULL,
  cep varchar(8) NULL,
  ie varchar(20) NULL,
  telefone1 varchar(10) NULL,
  cnpj varchar(18) NULL,
  telefone2 varchar(10) NULL,
  idcidade int NULL,
  homepage varchar(40) NULL,
  email varchar(40) NULL,
  logomarca image NULL,
  tipo int NULL,
  PRIMARY KEY (idempresa)
);
CREATE TABLE tbunidade (
  idempresa int NOT NULL,
  idunidade int IDENTITY(1,1) NOT NULL,
  nomeunidade varchar(45) NOT NULL,
  idcentro varchar(4) NULL,
  PRIMARY KEY (idunidade, idempresa)
);
CREATE TABLE tbusuario (
  login varchar(20) NOT NULL,
  idempresa int NOT NULL,
  senha varchar(max) NOT NULL,
  nomeusuario varchar(45) NOT NULL,
  opincluir varchar(1) NULL,
  email varchar(100) NULL,
  opalterar varchar(1) NULL,
  telefone varchar(10) NULL,
  ramal varchar(7) NULL,
  opexcluir varchar(1) NULL,
  celular varchar(10) NULL,
  opimprimir varchar(1) NULL,
  ativo varchar(1) NULL,
  acessointegral varchar(1) NOT NULL,
  todosmenus varchar(1) NOT NULL,
  todasoperacoes varchar(1) NOT NULL,
  criarusuario varchar(1) NOT NULL,
  datacriacao datetime NULL,
  logincriacao varchar(10) NULL,
  exportaabastecimento varchar(1) NULL,
  exportahoramecanica varchar(1) NULL,
  exportaproducao varchar(1) NULL,
  PRIMARY KEY (login, idempresa)
);
CREATE TABLE tbusuarioempresa (
  idunidade int NOT NULL,
  idempresa int NOT NULL,
  login varchar(20) NOT NULL,
  PRIMARY KEY (idunidade, idempresa, login)
);
CREATE TABLE tbmenu (
  login varchar(20) NOT NULL,
  nomemenu varchar(200) NOT NULL,
  descricao varchar(200) NULL,
  Itemacesso varchar(1) NOT NULL,
  opincluir varchar(1) NOT NULL,
  opalterar varchar(1) NOT NULL,
  opexcluir varchar(1) NOT NULL,
  opimprimir varchar(1) NOT NULL,
  Usuarioliberacao varchar(20) NOT NULL,
  Datalib datetime NOT NULL,
  idempresa int NOT NULL,
  PRIMARY KEY (login, idempresa, nomemenu)
);
CREATE TABLE tbapontador (
  idapontador varchar(12) NOT NULL,
  nome varchar(50) NULL,
  tipo varchar(12) NULL,
  idunidade int NULL,
  ibutton12 varchar(12) NULL,
  PRIMARY KEY (idapontador)
);
CREATE TABLE tbveiculo (
  idveiculo char(12) NOT NULL,
  idtipoveiculo int NULL,
  formapropriedade varchar(2) NULL,
  nomeveiculo varchar(30) NULL,
  codigo int NULL,
  idunidade int NULL,
  ibutton12 varchar(12) NULL,
  PRIMARY KEY (idveiculo)
);
CREATE TABLE tbtipoveiculo (
  idtipoveiculo int NOT NULL,
  descricao varchar(35) NULL,
  tipoveiculo varchar(50) NULL,
  idunidade int NULL,
  PRIMARY KEY (idtipoveiculo)
);
CREATE TABLE tboperacao (
  idoperacao int NOT NULL,
  descricao varchar(40) NULL,
  idunidade int NULL,
  fator int NULL,
  PRIMARY KEY (idoperacao)
);
CREATE TABLE tbtipoabastece (
  idabastece int NOT NULL,
  descricao varchar(35) NULL,
  idunidade int NULL,
  PRIMARY KEY (idabastece)
);
CREATE TABLE tbtipomaterial (
  idtipomaterial int NOT NULL,
  descricao varchar(70) NULL,
  idunidade int NULL,
  PRIMARY KEY (idtipomaterial)
);
CREATE TABLE tbtipomaterialabastece (
  idtipomaterialabastece int NOT NULL,
  descricao varchar(70) NULL,
  codigomaterial varchar(50) NULL,
  idunidade int NULL,
  PRIMARY KEY (idtipomaterialabastece)
);
CREATE TABLE tbtipooleo (
  idtipooleo int NOT NULL,
  descricao varchar(40) NULL,
  idunidade int NULL,
  codigosap varchar(20) NULL,
  PRIMARY KEY (idtipooleo)
);
CREATE TABLE tblocaloperacao (
  idlocal int NOT NULL,
  nomelocal varchar(35) NULL,
  idunidade int NULL,
  PRIMARY KEY (idlocal)
);
CREATE TABLE tbcompartimento (
  idcompartimento int NOT NULL,
  nomecompartimento varchar(45) NULL CONSTRAINT DF__tbcompart__nomec__145C0A3F DEFAULT (NULL),
  idunidade int NULL,
  capacidade varchar(5) NULL,
  PRIMARY KEY (idcompartimento)
);
CREATE TABLE tbdiagrama (
  codarg varchar(20) NOT NULL,
  descricao varchar(50) NULL,
  codkelv int NULL,
  idunidade int NULL,
  PRIMARY KEY (codarg)
);
CREATE TABLE tbocorrencia (
  idocorrencia int NOT NULL,
  idunidade int NOT NULL,
  descricao varchar(50) NULL,
  PRIMARY KEY (idocorrencia, idunidade)
);
CREATE TABLE tbcoletor (
  idcoletor int NOT NULL,
  descricao varchar(40) NULL,
  idgrupomapa int NULL,
  idunidade int NOT NULL,
  iddeposito varchar(4) NULL,
  PRIMARY KEY (idcoletor, idunidade)
);
CREATE TABLE tbresponsavel (
  idcoletor int NOT NULL,
  idapontador varchar(12) NOT NULL,
  PRIMARY KEY (idcoletor, idapontador)
);
CREATE TABLE tbmapa (
  idmapa int NOT NULL,
  descricao varchar(50) NULL,
  tipomapa varchar(20) NULL,
  idunidade int NULL,
  PRIMARY KEY (idmapa)
);
CREATE TABLE tbmapaaponta (
  idmapaaponta int IDENTITY(1,1) NOT NULL,
  idmapa int NULL,
  ordem int NULL,
  origemcoletor char(1) NULL,
  mensagem varchar(8) NULL,
  origemdados int NULL,
  idunidade int NULL,
  PRIMARY KEY (idmapaaponta)
);
CREATE TABLE tbgrupomapa (
  idgrupomapa int IDENTITY(1,1) NOT NULL,
  descricao varchar(50) NULL,
  idunidade int NULL,
  PRIMARY KEY (idgrupomapa)
);
CREATE TABLE tbgrupomapaitens (
  idgrupomapa int NOT NULL,
  idmapa int NOT NULL,
  idunidade int NULL,
  PRIMARY KEY (idgrupomapa, idmapa)
);
CREATE TABLE tbcoleta (
  idcoleta int IDENTITY(1,1) NOT NULL,
  tipocoleta char(2) NULL,
  idmapa int NULL,
  idcoletor int NULL,
  datahora datetime NULL,
  datahoracoleta datetime NULL,
  aprovado char(1) NULL,
  consistenciaok char(1) NULL,
  valor varchar(10) NULL,
  quantidade varchar(10) NULL,
  hodometro varchar(10) NULL,
  idveiculocarga varchar(12) NULL,
  codarg varchar(20) NULL,
  idtipomaterial int NULL,
  idlocal int NULL,
  idoperacao int NULL,
  idabastece int NULL,
  idtipoabastece int NULL,
  idcompartimento int NULL,
  idtipooleo int NULL,
  idocorrencia int NULL,
  idveiculo varchar(12) NULL,
  idapontador varchar(12) NULL,
  idmotorista varchar(12) NULL,
  idoperador varchar(12) NULL,
  idlubrificador varchar(12) NULL,
  idcarreteiro varchar(12) NULL,
  idmecanico varchar(12) NULL,
  idunidade int NULL,
  idit int NULL,
  idft int NULL,
  PRIMARY KEY (idcoleta)
);
CREATE TABLE tbconsistencia (
  idcoleta int NOT NULL,
  consistencia varchar(100) NOT NULL
);
CREATE TABLE tbtrocakmhora (
  idtrocakmhora int IDENTITY(1,1) NOT NULL,
  idveiculo varchar(12) NULL,
  datatroca datetime NULL,
  valoranterior int NULL,
  novovalor int NULL,
  login varchar(20) NULL,
  motivo varchar(200) NULL,
  datahoralancamento datetime NULL,
  PRIMARY KEY (idtrocakmhora)
);
CREATE TABLE tbhproducao (
  idequipamento varchar(18) NOT NULL,
  dtapontamento datetime NOT NULL,
  posicao decimal(10, 2) NULL,
  valorKMhora decimal(10, 2) NULL,
  diagrama varchar(20) NOT NULL,
  statusaprovado char(1) NOT NULL,
  statusSap char(1) NOT NULL,
  usuario varchar(12) NOT NULL
);
CREATE TABLE tbccombustivel (
  idequipamento varchar(18) NOT NULL,
  dtapontamento datetime NOT NULL,
  iddeposito varchar(4) NULL,
  compartimento varchar(250) NOT NULL,
  valorabastecido decimal(18, 2) NOT NULL,
  tipooperacao varchar(2) NOT NULL,
  diagrama varchar(20) NULL,
  statusaprovado char(1) NOT NULL,
  statussap char(1) NOT NULL,
  usuario varchar(12) NOT NULL,
  tipooleo varchar(20) NULL
);
CREATE TABLE tbhmecanica (
  idcentro varchar(4) NOT NULL,
  dtapontamento datetime NOT NULL,
  idequipamento varchar(18) NOT NULL,
  horaapurada decimal(10, 2) NOT NULL,
  statusaprovado char(1) NOT NULL,
  statussap char(1) NOT NULL,
  usuario varchar(12) NOT NULL
);
)SQL";

} // namespace

// Gives the tables without the initial rows, which scriptCriacao appends. In both servers' texts
// nomeveiculo takes 30 characters while idequipamento takes 18, so a vehicle name of 20 characters
// is valid in tbveiculo and too long for the staging tables: the case valorMaiorQueOSap reports.
QString tabelasMySQL()
{
    // fromLatin1 turns each byte into one character, so the script has to stay plain ASCII: an
    // accented letter saved as UTF-8 in the source takes two bytes and would reach the database as
    // two wrong characters.
    return QString::fromLatin1(TabelasMySQL);
}

// In this text idveiculo is char(12) in tbveiculo but varchar(12) in tbcoleta. SQL Server returns
// char values padded with blanks, so a code of 5 characters is read with 12 from the first table
// and with 5 from the second; code that compares them in memory has to allow for the padding.
QString tabelasSqlServer()
{
    // The constant is a raw string literal, so quotes and line breaks reach the server as typed.
    // It begins and ends with a line break, which dividirScript trims away.
    return QString::fromLatin1(TabelasSqlServer);
}

// The tables come first because the rows need them. arg works on the rows alone: %1 in the
// tbusuario insert becomes the placeholder, and after splitting only that statement has a value to
// bind. The rows refer to each other by generated ids, counting on the first city, company and
// unit each getting 1, which holds in new tables numbered from 1. No CREATE TABLE tests for an
// existing table, so the script fails where one is already there. MySQL commits at each CREATE
// TABLE, so a failure halfway leaves the earlier tables behind.
QString scriptCriacao(TipoBanco tipo)
{
    // The initial password's digest is bound as :senhainicial.
    return (tipo == TipoBanco::SqlServer ? tabelasSqlServer() : tabelasMySQL())
        + QString::fromLatin1(LinhasIniciais).arg(QStringLiteral(":senhainicial"));
}

// Cuts at every ";" without looking at quotes or SQL comments, so a semicolon inside a literal
// would break its statement in two; the creation scripts must contain none. The delimiter itself
// is removed, which suits drivers that take one statement per call. Order is kept, and the caller
// depends on it since the inserts follow their tables. "a; ;b;" gives "a" and "b", and an empty
// script gives an empty list.
QStringList dividirScript(const QString& script)
{
    QStringList comandos;
    // A whole creation script has 39 semicolons, so split returns 40 pieces: 32 tables, 7 inserts
    // and the line break left after the last semicolon.
    for (const QString& parte : script.split(QLatin1Char(';'))) {
        // Only the ends are trimmed; line breaks inside a CREATE TABLE stay, and SQL treats them
        // as blanks.
        const QString comando = parte.trimmed();
        // The piece after the last semicolon is empty once trimmed. It has to be dropped because
        // MySQL answers an empty query with an error, which would make a complete script look as
        // if it had failed.
        if (!comando.isEmpty())
            comandos.append(comando);
    }
    return comandos;
}

// Neither creation script has motivo, idapontamento or ignorado, so a newly created database needs
// these statements as much as an older one does. A column added to the creation scripts as well
// would make its statement here fail with a duplicate name. The seven statements each add one
// column, on four tables, and none relies on another, so a caller can go on after a failure, for
// example when the column is already there from an earlier run.
QStringList comandosVersao1()
{
    // "add" stands without "column" because SQL Server refuses "add column" while MySQL takes
    // either form, so one text serves both servers. The columns have no default and no NOT NULL,
    // so rows already in the tables hold NULL in them and readers must expect that. The items
    // carry no ";" and are already single statements, so they need no dividirScript.
    return {
        QStringLiteral("alter table tbhproducao add  motivo varchar(100)"),  QStringLiteral("alter table tbccombustivel add  motivo varchar(100)"),
        QStringLiteral("alter table tbhmecanica add  motivo varchar(100)"),  QStringLiteral("alter table tbhproducao add  idapontamento int"),
        QStringLiteral("alter table tbccombustivel add  idapontamento int"), QStringLiteral("alter table tbhmecanica add  idapontamento int"),
        QStringLiteral("alter table tbcoleta add  ignorado char(1)"),
    };
}

} // namespace quarvo
