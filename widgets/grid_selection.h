#pragma once

class QAbstractItemView;

namespace quarvo {

// The selected row of the collection lists: navy, with white text.
void selecaoMarinho(QAbstractItemView* grade);

} // namespace quarvo
