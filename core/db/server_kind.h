#pragma once

namespace quarvo {

// The kind of database server of an installation ("QUALBANCO").
enum class TipoBanco { MySQL = 0, SqlServer = 1 };

} // namespace quarvo
