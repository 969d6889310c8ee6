#pragma once

#include <QString>

namespace quarvo {

class ErroBanco;

// The refusals an office meets (a repeated key, an account without the
// right, an unreachable server, a dropped connection), said in Portuguese
// from the server's error number; empty for the others. The server's own
// text stays the detail.
QString explicacaoDoErro(const ErroBanco& erro);

} // namespace quarvo
