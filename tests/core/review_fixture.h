/*
 * Loads a fixed set of rows into the database behind the given connection, so that a test can
 * refer to a record by its number. One function does the work: it hands a list of insert
 * statements to executarTodos, which runs them in list order. Master data comes first, then the
 * records in tbcoleta, then the inconsistency and staging rows that point back to those records by
 * id. The result is read back with queries, since nothing is returned and no commit is issued
 * here.
 */
#pragma once

// A small unit of collected records in every state the review list tells
// apart: never checked, inconsistent, passed, exported, rejected by SAP
// (also when inconsistent), ignored, with broken references, in another
// unit, and a shift end without its start.
#include "tests/core/query_rows.h"

// Ids are written out and not generated, so call this once per database: a second call would
// insert the same ids again. Rows of unit 1 are inserted throughout, but the unit itself is not;
// only unit 2 is added here. The accented texts pass through QString::fromUtf8, so the source has
// to stay UTF-8. When adding a record, take a new idcoleta and extend the numbered list inside the
// statements, because the later tables refer to records by these numbers.
inline void gravarRegistrosDeRevisao(quarvo::Conexao& c)
{
    // Several rows exist to catch careless joins. Collector 10 and occurrence 3 exist in both
    // units with different descriptions, so a lookup by id alone finds two rows. Record 2 has two
    // inconsistencies and record 5 two staging rows, so a plain join lists them twice. Record 2
    // links to record 1: the meters give 1012 - 1000 = 12, while its quantity is 5. Record 10
    // falls at 2026-03-03 00:00, just outside a period that ends on 2026-03-02. Records 7, 8, 10
    // and 11 share the later collection time, 09:30.
    executarTodos(
        c,
        {
            "insert into tbunidade (idunidade, idempresa, nomeunidade) values (2, 1, 'Outra')",
            "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'Início de turno', 'IT', 1), (2, 'Fim de turno', 'FT', 1), "
            "(4, 'Abastecimento', 'AB', 1), (5, 'Hora mecânica', 'HM', 1), (9, 'Ocorrência', 'OC', 1), (12, 'Fim outra', 'FT', 2)",
            "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('A1', 'ANA', 'APONTADOR', 1), ('M1', 'MARIO', 'MOTORISTA', 1), "
            "('O1', 'OTTO', 'OPERADOR', 1)",
            "insert into tbveiculo (idveiculo, nomeveiculo, idunidade) values ('V1', 'TRATOR 01', 1), ('V2', 'CAMINHAO 02', 1)",
            "insert into tboperacao (idoperacao, descricao, idunidade) values (1, 'COLHEITA', 1), (2, 'PLANTIO', 1)",
            "insert into tblocaloperacao (idlocal, nomelocal, idunidade) values (1, 'TALHAO 1', 1)",
            "insert into tbdiagrama (codarg, descricao, idunidade) values ('DR1', 'DIAGRAMA UM', 1)",
            "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'TANQUE', 1, '500')",
            "insert into tbtipoabastece (idabastece, descricao, idunidade) values (1, 'COMBOIO', 1)",
            "insert into tbtipomaterial (idtipomaterial, descricao, idunidade) values (1, 'CANA', 1)",
            "insert into tbtipooleo (idtipooleo, descricao, idunidade) values (1, 'MOTOR', 1)",
            "insert into tbcoletor (idcoletor, descricao, idunidade) values (10, 'COLETOR A', 1), (10, 'COLETOR DA OUTRA', 2)",
            "insert into tbocorrencia (idocorrencia, idunidade, descricao) values (3, 1, 'CHUVA?'), (3, 2, 'CHUVA OUTRA?')",
            // 1 IT passed; 2 FT of 1, inconsistent; 3 AB never checked; 4 FT exported; 5 HM exported and rejected,
            // inconsistent; 6 FT ignored; 7 FT without start, reading not a number; 8 broken references;
            // 9 other unit; 10 at midnight of the next day; 11 occurrence answer.
            "insert into tbcoleta (idcoleta, tipocoleta, idmapa, idcoletor, datahora, datahoracoleta, aprovado, consistenciaok, valor, quantidade, "
            "hodometro, idveiculocarga, codarg, idtipomaterial, idlocal, idoperacao, idtipoabastece, idcompartimento, idocorrencia, idveiculo, "
            "idapontador, idmotorista, idunidade, idtipooleo, idit, ignorado) values "
            "(1, 'IT', 1, 10, '2026-03-02 06:00', '2026-03-03 08:00', 'N', 'S', null, null, '1000', null, 'DR1', null, 1, 1, null, null, null, 'V1', "
            "'A1', 'M1', 1, null, null, null), "
            "(2, 'FT', 2, 10, '2026-03-02 16:00', '2026-03-03 08:00', 'N', 'N', null, '5', '1012', 'V2', 'DR1', 1, 1, 1, null, null, null, 'V1', "
            "'A1', 'M1', 1, null, 1, 'N'), "
            "(3, 'AB', 4, 10, '2026-03-02 17:00', '2026-03-03 08:00', null, null, null, '300', null, null, null, null, null, null, 1, 1, null, 'V1', "
            "'A1', 'O1', 1, 1, null, null), "
            "(4, 'FT', 2, 10, '2026-03-02 18:00', '2026-03-03 08:00', 'S', 'S', null, null, '50', null, null, null, null, 2, null, null, null, 'V2', "
            "'A1', 'M1', 1, null, null, null), "
            "(5, 'HM', 5, 10, '2026-03-02 19:00', '2026-03-03 08:00', 'S', 'N', null, null, '7', null, null, null, null, null, null, null, null, "
            "'V2', 'A1', 'O1', 1, null, null, null), "
            "(6, 'FT', 2, 10, '2026-03-02 20:00', '2026-03-03 08:00', 'N', null, null, null, '60', null, null, null, null, null, null, null, null, "
            "'V2', 'A1', 'M1', 1, null, null, 'S'), "
            "(7, 'FT', 2, null, '2026-03-02 21:00', '2026-03-03 09:30', 'N', null, null, null, '12a', null, null, null, null, null, null, null, "
            "null, 'V2', 'A1', 'M1', 1, null, null, null), "
            "(8, 'FT', 77, 55, '2026-03-02 22:00', '2026-03-03 09:30', 'N', null, null, null, '80', 'ZZ', 'XX', 77, 77, 77, 77, 77, null, 'V9', "
            "'Q9', 'Q8', 1, 77, null, null), "
            "(9, 'FT', 12, 10, '2026-03-02 12:00', '2026-03-03 08:00', 'N', null, null, null, '90', null, null, null, null, null, null, null, null, "
            "'V1', 'A1', 'M1', 2, null, null, null), "
            "(10, 'IT', 1, 10, '2026-03-03 00:00', '2026-03-03 09:30', 'N', null, null, null, '1012', null, null, null, null, null, null, null, "
            "null, 'V1', 'A1', 'M1', 1, null, null, null), "
            "(11, 'OC', 9, 10, '2026-03-02 23:00', '2026-03-03 09:30', 'N', null, 'SIM', null, null, null, null, null, null, null, null, null, 3, "
            "null, 'A1', null, 1, null, null, null)",
            "insert into tbconsistencia (idcoleta, consistencia) values (2, 'Hodômetro diferente'), (2, 'Sem objeto de custo'), (5, 'Horas demais')",
            // Record 5 was staged twice; SAP rejected the second row.
            "insert into tbhmecanica (idcentro, dtapontamento, idequipamento, horaapurada, statusaprovado, statussap, usuario, motivo, "
            "idapontamento) values "
            "('C1', '2026-03-02 19:00', 'V2', 7, 'S', 'S', 'ADM', null, 5), ('C1', '2026-03-02 19:00', 'V2', 7, 'S', 'E', 'ADM', 'Centro bloqueado', "
            "5)",
            "insert into tbhproducao (idequipamento, dtapontamento, posicao, valorKMhora, diagrama, statusaprovado, statusSap, usuario, "
            "idapontamento) values "
            "('V2', '2026-03-02 18:00', 50, 0, 'DR1', 'S', 'S', 'ADM', 4)",
        });
}
