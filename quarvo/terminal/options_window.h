#pragma once

#include "quarvo/app/base_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quarvo {

struct Contexto;

// The system options: the one serial port of the key reader and of every
// exchange with the terminal, and the way to format a terminal.
class TfConfig : public T_FPai {
    Q_OBJECT
public:
    TfConfig(Contexto& contexto, QWidget* pai = nullptr);

    QComboBox* cbPortaSerial;
    QLineEdit* edServidorOw;
    QPushButton* btFormatar;
    // The port chosen in the list (0 with none).
    int portaEscolhida() const;

private:
    void gravar();
    void formatar();

    Contexto& contexto_;
};

} // namespace quarvo
