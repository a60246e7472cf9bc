#pragma once

namespace onde {

// Qt's own texts (buttons of the boxes, the file dialogs) in French, from the catalogue
// carried inside the program: the same on every machine, whatever is installed there.
void InstallerTraductions();

} // namespace onde
