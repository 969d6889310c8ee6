#pragma once

#include <QString>
#include <QStringList>

namespace quarvo {

// The terminal exchanges of the link library, by outcome number
// (-1 none, 0 done, 1 no answer, 2 port not opened).
class Terminal {
public:
    virtual ~Terminal() = default;
    virtual int coletar(int porta, const QString& arquivo) = 0;
    virtual int apagar(int porta) = 0;
    virtual int acertarDataHora(int porta, const QString& dataHora) = 0;
    // The device behind port number N, as the exchanges resolve it.
    virtual QString dispositivo(int porta) const = 0;
    // Why port number N's device may not be opened by this user, when that
    // is the reason (see vantilink::faltaDePermissao); empty otherwise.
    virtual QString faltaDePermissao(int porta) const = 0;
    // Whether the last collection's stream was refused (checksum, incomplete,
    // file not written): the records stayed on the terminal. A terminal that
    // cannot tell says no.
    virtual bool recepcaoFalhou() const { return false; }
};

// What a window shows while it talks to a terminal: status lines, boxes,
// and pauses that let it repaint.
class InterfaceDeStatus {
public:
    virtual ~InterfaceDeStatus() = default;
    virtual void limparStatus() = 0;
    virtual void mostrarStatus(const QString& linha) = 0;
    virtual void informar(const QString& texto) = 0;
    virtual void mostrarErro(const QString& texto) = 0;
    virtual void aguardar(int ms) = 0;
};

// The collection file a terminal's records arrive in, and the name under
// which a collection not yet imported or saved waits in the program folder.
inline const QString ArquivoColeta = QStringLiteral("COLETA.txt");

// Said after "Dados coletados com sucesso!" when the terminal had no records.
inline const QString MensagemColetorVazio = QStringLiteral("O coletor não tinha registros: nada foi gravado nem apagado.");

// What both programs show for the outcomes of an exchange.
inline const QString MensagemPortaNaoAbriu =
    QStringLiteral("Não foi possível abrir a porta de comunicação. Veja se o relógio está conectado na porta serial selecionada");
// The status lines for a port that did not open: that message, and the
// reason when it is a missing permission.
inline QStringList portaNaoAbriu(const Terminal& terminal, int porta)
{
    QStringList linhas{MensagemPortaNaoAbriu};
    if (const QString falta = terminal.faltaDePermissao(porta); !falta.isEmpty())
        linhas << falta;
    return linhas;
}
inline const QString MensagemTerminalVazio = QStringLiteral("Coleta realizada com sucesso. Não há registros a serem coletados");
// The no-answer checklist, one status line each.
inline const QStringList RelogioSemResposta = {
    QStringLiteral("O relógio não está respondendo. Possíveis erros: "),
    QString(),
    QStringLiteral("- relógio desligado"),
    QStringLiteral("- cabo não conectado"),
    QStringLiteral("- mau contato no conector do relógio"),
    QStringLiteral("- bateria do relógio com carga baixa"),
    QStringLiteral("- porta de comunicação não está funcional"),
};

} // namespace quarvo
