/*
 * Maps a database error's number to a sentence for the user through one table that serves both
 * server families, without asking which of them answered; a number outside the table gives empty
 * text.
 */
#include "core/base/server_errors.h"

#include "core/base/errors.h"

namespace quarvo {

QString explicacaoDoErro(const ErroBanco& erro)
{
    bool numero = false;
    // A code that is not a plain integer has no entry here and gives the empty text.
    const int codigo = erro.codigo().toInt(&numero);
    if (!numero)
        return {};
    // MariaDB/MySQL numbers first, then SQL Server's where they differ.
    switch (codigo) {
    case 1062:
    case 1586:
    case 2601:
    case 2627:
        return QStringLiteral("Já existe um registro com esta chave.");
    case 1044:
    case 1045:
    case 1698:
    case 18456:
        return QStringLiteral("O servidor de banco de dados recusou a conta ou a senha.");
    case 1142:
    case 1143:
    case 1227:
    case 1370:
    case 229:
    case 230:
        return QStringLiteral("A conta usada não tem permissão no servidor de banco de dados para esta operação.");
    case 1049:
    case 4060:
        return QStringLiteral("A base de dados configurada não existe no servidor.");
    case 2002:
    case 2003:
    case 2005:
        return QStringLiteral("Não foi possível alcançar o servidor de banco de dados. Verifique o endereço, a porta e a rede.");
    case 2006:
    case 2013:
    case 4031:
        return QStringLiteral("A conexão com o servidor de banco de dados foi perdida.");
    // 1205 is a lock wait timeout in MariaDB/MySQL and a deadlock victim in SQL Server; trying
    // again suits both, so one entry serves.
    case 1205:
    case 1213:
        return QStringLiteral("Outra operação estava usando os mesmos registros. Tente novamente.");
    case 1406:
    case 8152:
    case 2628:
        return QStringLiteral("Um valor é maior do que o campo do banco de dados aceita.");
    // 1451 is the parent side of a foreign key, 1452 the child side.
    case 1451:
        return QStringLiteral("O registro está em uso por outros registros e não pode ser excluído nem alterado.");
    case 1452:
        return QStringLiteral("O registro faz referência a um cadastro que não existe.");
    default:
        return {};
    }
}

} // namespace quarvo
