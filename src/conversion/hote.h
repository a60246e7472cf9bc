#pragma once

#include "extraction/contact.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace onde {

enum class Curseur { Defaut, Sablier };

// What a run asks of the window that started it (or of any other front end).
class HoteRun {
public:
    virtual ~HoteRun() = default;
    // A modal information message with an OK button; returns once it is closed.
    virtual void Message(const QString& texte) = 0;
    virtual QString LegendeBouton() const = 0;
    virtual void DefinirLegendeBouton(const QString& legende) = 0;
    virtual void ActiverBouton(bool actif) = 0;
    virtual void CurseurBouton(Curseur curseur) = 0;
    // The summary of a run that found contacts, with the contacts that have no e-mail
    // address (kept in the book or not), in the order the run met them, when the run was
    // asked to gather them. A plain message unless the host offers more.
    virtual void Bilan(const QString& texte, const std::vector<TParent>& sansMél) {
        Q_UNUSED(sansMél);
        Message(texte);
    }
    // How far the run is: `lignes` of the extraction's `total` data lines handled. Told
    // now and then, from the thread the run works on.
    virtual void Avancement(qsizetype lignes, qsizetype total) {
        Q_UNUSED(lignes);
        Q_UNUSED(total);
    }
};

} // namespace onde
