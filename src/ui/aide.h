#pragma once

#include <QString>

namespace onde {

// The help the window shows (F1, or a click on its picture): the program's first help,
// then a part for each thing added since.
QString TexteAide();

} // namespace onde
