#pragma once

#include "core/base/ini_file.h"
#include "core/db/connection_parameters.h"

namespace quarvo {

struct SessaoAtual;

// "SISTEMA.INI" of the program folder: holds the database credentials, so it
// is written readable by its owner only.
ArquivoIni abrirSistemaIni(const QString& pastaSistema);

// The BANCO settings with their defaults; user and password Base64-decoded.
struct ConfiguracaoBanco {
    QString host = QStringLiteral("localhost");
    QString banco;
    TipoBanco tipo = TipoBanco::MySQL;
    bool mascarado = false;
    QString usuario;
    QString senha;
    int porta = 3306;
    int tempoLimite = 300; // TIMEOUT: seconds a stalled server is waited for
    QString sslCa, sslCert, sslKey; // SSL_CA, SSL_CERT, SSL_KEY: TLS to the server when set (by hand)

    ParametrosConexao parametros() const;
};

ConfiguracaoBanco lerConfiguracaoBanco(const ArquivoIni& ini);
// Writes the seven BANCO keys with the spellings the original program wrote.
void gravarConfiguracaoBanco(ArquivoIni& ini, const ConfiguracaoBanco& configuracao);
void copiarParaSessao(const ConfiguracaoBanco& configuracao, SessaoAtual& sessao);

// PORTAIBUTTON of section CONFIG, default 1.
int lerPortaIButton(const ArquivoIni& ini);
void gravarPortaIButton(ArquivoIni& ini, int porta);
// OWSERVER of section CONFIG: the owserver the iButton reader asks, default
// "127.0.0.1:4304".
QString lerServidorOw(const ArquivoIni& ini);
// Writes it as "servidor:porta"; empty gives the default back. Throws Erro
// for anything else, before writing.
void gravarServidorOw(ArquivoIni& ini, const QString& servidor);

// The initial password of the administrator of a new database (a setting,
// CONFIG/SENHAINICIAL, whose default is the installation's traditional one).
QString lerSenhaInicialAdministrador(const ArquivoIni& ini);

} // namespace quarvo
