/*
 * Asks the dynamic linker which loaded file contains this function's own address and returns that
 * file's absolute folder.
 */
#include "devicelink/platform/library_location.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace vantilink {

QString pastaDaBiblioteca()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pastaDaBiblioteca), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace vantilink
