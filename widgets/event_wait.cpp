/*
 * Handles pending events in turns of about 50 ms until ms milliseconds have passed; zero or less
 * returns at once.
 */
#include "widgets/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quarvo {

void aguardarProcessandoEventos(int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace quarvo
