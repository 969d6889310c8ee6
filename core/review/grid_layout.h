#pragma once

#include <QList>
#include <QString>

namespace quarvo {

// One column of a review grid as the user left it.
struct ColunaGrade {
    QString campo;
    QString titulo;
    int largura = 100;
    bool visivel = true;
};

// The default columns of the plain grid ("grid02.col") and of the
// alternative grid ("grid03.col").
QList<ColunaGrade> colunasPadraoGradeSimples();
QList<ColunaGrade> colunasPadraoGradeAlternativa();

// A layout file: its columns in order, each kept only when its field is one
// of the defaults; a default column the file does not name is added
// hidden at the end. A missing or unreadable file gives the defaults.
QList<ColunaGrade> lerLayoutGrade(const QString& caminho, const QList<ColunaGrade>& padrao);
// Written to a temporary file and renamed, so a failed write leaves the
// previous layout. Returns false when it could not be written.
bool gravarLayoutGrade(const QString& caminho, const QList<ColunaGrade>& colunas);

} // namespace quarvo
