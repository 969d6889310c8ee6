#pragma once

#include <QString>

#include <stdexcept>

namespace quarvo {

// A failure whose text is meant for the user, as the windows show it.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// The database refused a statement; the text is the server's own, and so is
// the code (the server's error number, empty when the refusal is ours).
class ErroBanco : public Erro {
public:
    ErroBanco(const QString& mensagem, const QString& comando, const QString& codigo = {}) : Erro(mensagem), comando_(comando), codigo_(codigo) {}
    const QString& comando() const { return comando_; }
    const QString& codigo() const { return codigo_; }

private:
    QString comando_;
    QString codigo_;
};

// An operation the rules refuse (shown as an information box); nothing was
// written and a record being edited stays in edit.
class Recusa : public Erro {
public:
    using Erro::Erro;
};

// The signed-in user lacks the right the operation needs; the text names it.
class SemDireito : public Recusa {
public:
    using Recusa::Recusa;
};

} // namespace quarvo
