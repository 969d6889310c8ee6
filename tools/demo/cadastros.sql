-- Master data and maps of the demo unit (unit 1), matching
-- tools/vantilo-sim/exemplo.txt. Safe to run again.
insert ignore into tbcoletor (idcoletor, descricao, idunidade) values (123, 'RELOGIO DA OFICINA', 1);
insert ignore into tbveiculo (idveiculo, idtipoveiculo, formapropriedade, nomeveiculo, codigo, idunidade) values ('A1B2C', null, 'EP', 'TRATOR 01', 1, 1);
insert ignore into tbapontador (idapontador, nome, tipo, idunidade) values ('12345', 'JOAO DA SILVA', 'MOTORISTA', 1);
insert ignore into tboperacao (idoperacao, descricao, idunidade, fator) values (30, 'COLHEITA', 1, 1);
insert ignore into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (2, 'TANQUE DIESEL', 1, '400');
insert ignore into tbmapa (idmapa, descricao, tipomapa, idunidade) values
  (1, 'INICIO DE TURNO', 'IT', 1), (2, 'FIM DE TURNO', 'FT', 1), (4, 'ABASTECIMENTO', 'AB', 1);
delete from tbmapaaponta where idmapa in (1, 2, 4) and idunidade = 1;
insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values
  (1, 1, 'F', 'VEICULO', 10, 1), (1, 2, 'F', 'MOTORIST', 13, 1), (1, 3, 'C', 'KM', 2, 1), (1, 4, 'C', 'OPERACAO', 5, 1),
  (2, 1, 'F', 'VEICULO', 10, 1), (2, 2, 'F', 'MOTORIST', 13, 1), (2, 3, 'C', 'KM', 2, 1),
  (4, 1, 'F', 'VEICULO', 10, 1), (4, 2, 'C', 'COMPART', 8, 1), (4, 3, 'C', 'LITROS', 1, 1);
