#include "conversion/parametres.h"

#include "platform/chemins.h"
#include "platform/texte.h"

namespace onde {

FormatRun FormatDuRun(const ParametresRun& p) {
    FormatRun f{p.extension, FormatCarnet::Ldif};
    // In per-class mode the destination is the books' folder, whose name says nothing of
    // the books' format.
    if (!p.parClasse) {
        const QString ext = PartieExtension(p.destination);
        if (!ext.isEmpty())
            f.extension = MinusculesAscii(ext);
    }
    f.format = FormatDeExtension(f.extension);
    return f;
}

} // namespace onde
