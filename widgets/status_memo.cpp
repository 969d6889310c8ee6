/*
 * Builds the memo as a child of pai, which deletes it.
 */
#include "widgets/status_memo.h"

namespace quarvo {

QPlainTextEdit* criarMemoDeStatus(QWidget* pai)
{
    auto* memo = new QPlainTextEdit(pai);
    memo->setObjectName(QStringLiteral("mmStatus"));
    memo->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint asks for another typewriter font.
    courier.setStyleHint(QFont::TypeWriter);
    memo->setFont(courier);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

} // namespace quarvo
