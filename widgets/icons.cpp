/*
 * Finds the icon for a button by looking its caption up in a fixed table. The match is on the
 * whole caption, case and accents included, once the shortcut mark is removed. A matching row
 * gives a desktop theme name and a standard pixmap of the style as the fallback.
 */
#include "widgets/icons.h"

#include <QStyle>

namespace quarvo {

QIcon iconeDaAcao(const QString& legenda, const QStyle* estilo)
{
    // legenda is the caption without "&", in UTF-8; tema is the name looked up in the icon theme;
    // reserva is used when the theme lacks that name.
    struct Icone {
        const char* legenda;
        const char* tema;
        QStyle::StandardPixmap reserva;
    };
    // No caption appears twice, so the order of the rows does not matter. "Enviar" and "Enviar
    // email" need a row each because prefixes do not match.
    static const Icone icones[] = {
        {"OK", "dialog-ok", QStyle::SP_DialogOkButton},
        {"Cancelar", "dialog-cancel", QStyle::SP_DialogCancelButton},
        {"Confima", "dialog-ok", QStyle::SP_DialogOkButton},
        {"Confirma", "dialog-ok", QStyle::SP_DialogOkButton},
        {"Cancela", "dialog-cancel", QStyle::SP_DialogCancelButton},
        {"Fechar", "window-close", QStyle::SP_DialogCloseButton},
        {"Incluir", "document-new", QStyle::SP_FileIcon},
        {"Alterar", "document-edit", QStyle::SP_FileDialogDetailedView},
        {"Excluir", "edit-delete", QStyle::SP_TrashIcon},
        {"Gravar", "document-save", QStyle::SP_DialogSaveButton},
        {"Localizar", "edit-find", QStyle::SP_FileDialogContentsView},
        {"Coletar", "go-down", QStyle::SP_ArrowDown},
        {"Data/Hora", "appointment-new", QStyle::SP_BrowserReload},
        {"Apagar", "edit-clear", QStyle::SP_DialogDiscardButton},
        {"Importar", "document-open", QStyle::SP_DialogOpenButton},
        {"Exportar", "document-send", QStyle::SP_ArrowUp},
        {"Configurar", "preferences-system", QStyle::SP_FileDialogListView},
        {"Enviar", "mail-send", QStyle::SP_ArrowRight},
        {"Enviar email", "mail-send", QStyle::SP_ArrowRight},
        {"Filtrar", "view-filter", QStyle::SP_FileDialogContentsView},
        {"Inserir", "list-add", QStyle::SP_FileIcon},
        {"Relatório", "document-print-preview", QStyle::SP_FileDialogContentsView},
        {"Consistir", "tools-check-spelling", QStyle::SP_DialogApplyButton},
        {"Exportar SAP", "go-up", QStyle::SP_ArrowUp},
        {"Visualizar", "view-refresh", QStyle::SP_BrowserReload},
        {"Formatar", "drive-harddisk", QStyle::SP_DriveHDIcon},
    };
    // "&Gravar" becomes "Gravar"; the caller's caption is not changed.
    const QString semAtalho = QString(legenda).remove(QLatin1Char('&'));
    for (const Icone& i : icones)
        if (semAtalho == QString::fromUtf8(i.legenda))
            return QIcon::fromTheme(QLatin1String(i.tema), estilo->standardIcon(i.reserva));
    // A null icon, which leaves the button with its text alone.
    return {};
}

} // namespace quarvo
