#pragma once

#include "extraction/contact.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace onde {

// The proposed name of the list of contacts without e-mail.
inline constexpr char16_t NomListeSansMél[] = u"sans_mel.xlsx";

// The cells of that list, whatever its format: the header, then one row per contact in
// the order given.
QList<QStringList> TableauListeSansMél(const std::vector<TParent>& contacts);

// The list as a CSV that a spreadsheet opens with its accents: UTF-8 with a byte-order
// mark, ";" between fields, CR LF, a field holding ";", a double quote or a line break
// quoted with its quotes doubled.
QByteArray OctetsListeSansMél(const std::vector<TParent>& contacts);

// The list as an .xlsx workbook (OctetsClasseur): one sheet « Sans mél », text cells, the
// phones in pairs as on the class sheets (TelephoneEnPaires).
// Raises ErreurFichier on failure.
QByteArray OctetsClasseurSansMél(const std::vector<TParent>& contacts);

// Whether the list may be written at `chemin`: its extension, in any case, is .csv or
// .xlsx.
bool ExtensionListeSansMélAcceptee(const QString& chemin);
// What the user is told when it is not.
QString MessageExtensionListeSansMél(const QString& chemin);

// Writes that list as the whole file, or leaves the file as it was: a workbook for a
// .xlsx path, the CSV for a .csv one. Raises ErreurFichier with a message for the user on
// failure, or when the extension is neither.
void EnregistrerListeSansMél(const QString& chemin, const std::vector<TParent>& contacts);

// One line per contact for a message: display name, children, class, phone numbers.
QString TexteListeSansMél(const std::vector<TParent>& contacts);

} // namespace onde
