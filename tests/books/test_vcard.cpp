/*
 * Builds one vCard in memory from a contact whose street and town have blanks or controls at their
 * ends, then compares the writer's bytes with a whole expected card, so a change in another line
 * of the card fails too.
 */
#include "books/vcard.h"

#include "contacts_essai.h"
#include "platform/fichier_texte.h"

#include <QTemporaryDir>

using namespace onde;
using namespace onde::essai;

namespace {

// Only the street loses what lies below code 33 at its ends; inside it, and in the
// town, blanks and controls stay.
TEST(CarteVCF, AdresseSeuleRognee) {
    TParent contact;
    // \true is a tab followed by "rue": the two controls, the space and the tab before the 1 go,
    // as do the CR, LF and space after the "!".
    contact.adresse = QStringLiteral("\x01\x1F \t1\true  !\r\n ");
    contact.commune = QStringLiteral(" \tVILLE ");
    EcrivainLignes carte(Encodage::Ansi);
    EcrireFicheVCF(carte, contact, OptionsFiche{false, TailleCarnet::Complet});
    const QByteArray attendu = "BEGIN:VCARD\r\n"
                               "VERSION:4.0\r\n"
                               "EMAIL;PREF=1:\r\n"
                               "FN: \r\n"
                               "NICKNAME:\r\n"
                               "NOTE:\r\n"
                               "N:;;;;\r\n"
                               "ADR;TYPE=home:;;1\true  !; \tVILLE ;;;\r\n"
                               "TEL;TYPE=home;VALUE=TEXT:\r\n"
                               "TEL;TYPE=work;VALUE=TEXT:\r\n"
                               "TEL;TYPE=cell;VALUE=TEXT:\r\n"
                               "END:VCARD\r\n";
    EXPECT_TRUE(MemesOctets(carte.octets(), attendu));
}

} // namespace
