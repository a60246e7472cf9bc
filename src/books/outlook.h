#pragma once

#include "books/options.h"
#include "extraction/contact.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace onde {

// The two readers of Outlook's contacts CSV, which want different files:
// - Francais: the classic Outlook for Windows in French, whose import wizard maps a column
//   by itself only when its header is the one its own export writes, in French; it reads
//   the file in the ANSI code page (Windows-1252 on a French system) and takes a byte-order
//   mark for part of the first header. Every field quoted, as its export does.
// - Web: Outlook.com, Outlook on the web and the new Outlook for Windows, whose import reads
//   the English export header and refuses a file holding quotation marks ("The format of
//   the CSV file isn't correct"): UTF-8 with a byte-order mark, no quotation mark at all.
// Both: "," between fields, CR LF after every line, categories ";" apart.
enum class CibleOutlook { Francais, Web };

// As the user picks it: « Outlook (français) », « Outlook.com et nouvel Outlook ».
QString NomCibleOutlook(CibleOutlook cible);

// The proposed name of the file.
inline constexpr char16_t NomContactsOutlook[] = u"contacts_outlook.csv";

// The categories of a contact: each class of its children once, in the order met, without
// the "," and ";" that would cut it in two (each becomes "/").
QStringList CategoriesOutlook(const TParent& contact);

// The file: its header, then one line per contact in the order given, carrying what the
// contact's vCard card carries (OptionsFiche: named after the child, complete or minimal).
// `abimes`, when given, receives the display name (patronyme) of each contact, once, that
// the target's code page cannot write whole.
QByteArray OctetsContactsOutlook(const std::vector<TParent>& contacts, const OptionsFiche& options,
                                 CibleOutlook cible, QStringList* abimes = nullptr);

// Whether the file may be written at `chemin`: its extension, in any case, is .csv, the
// only one Outlook's import lists.
bool ExtensionOutlookAcceptee(const QString& chemin);
// What the user is told when it is not.
QString MessageExtensionOutlook(const QString& chemin);

// Writes the file whole or leaves it as it was; returns the contacts whose names the
// target damages (`abimes` above). Raises ErreurFichier with a message for the user on
// failure, or when the extension is not .csv.
QStringList EnregistrerContactsOutlook(const QString& chemin, const std::vector<TParent>& contacts,
                                       const OptionsFiche& options, CibleOutlook cible);

// What the user is told once the file is written: where, for which Outlook, how many
// contacts; then, when some lose letters to Windows-1252, which ones and what to do.
QString MessageContactsOutlook(CibleOutlook cible, const QString& chemin, qsizetype contacts);
QString AvertissementContactsOutlook(const QStringList& abimes);
// Where the user imports the file, in the target's own menus.
QString ImportContactsOutlook(CibleOutlook cible);

} // namespace onde
