#include "aide.h"

namespace onde {

namespace {

// The help as the program first had it, word for word.
const QString TexteOrigine = QStringLiteral(
    "A partir d'extractions issues de ONDE, ce programme produit des carnets d'adresses aux "
    "formats LDIF ou VCF pour Thunderbird et Convergence (Webmail).\nDes cartes de visite "
    "individuelles (vCard) sont produites pour Outlook lorsque l'option VCF est choisie.\n\n"
    "Le format LDIF propose en option la création de listes de contacts reconnues dans "
    "Thunderbird.\n\nL'extraction à traiter est à choisir parmi :\n -- une liste des "
    "RESPONSABLES de l'année en cours ;\n -- une liste DÉTAILLÉE des élèves RÉPARTIS pour "
    "l'année N ;\n -- une liste DÉTAILLÉE des élèves RÉPARTIS pour l'année N+1 ;\n -- une "
    "liste DÉTAILLÉE des élèves NON répartis pour l'ANNÉE N+1 ;\nDans ONDE, appliquez les "
    "filtres correspondant à vos besoins : niveau, cycle, classe, regroupement, dispositif "
    "de l'élève...\nEn l'absence de filtre, vous extrairez l'ensemble des données de "
    "l'école.\n\nSauvegardez votre fichier SANS MODIFIER L'ENTETE en quoi que ce soit puis "
    "utilisez ce programme pour le convertir en carnet :\n- l'option \"Carnet complet\" "
    "permet de récupérer l'état civil d'un responsable, son courriel, son adresse postale, "
    "ses numéros de téléphone personnels et professionnels, les noms des enfants avec leur "
    "classe ;\n- l'option \"Carnet minimal\" ne récupère que le nom d'un responsable et de "
    "ses enfants, son courriel.\n\nL'import dans Thunderbird génère un carnet de même nom "
    "que le fichier d'adresses :\n- le nom d'un parent s'affiche dans \"Nom à afficher\" "
    "sous la forme \"NOM Prénom (civilité)\" pour permettre le tri par nom ;\n- les noms des "
    "enfants d'une fratrie s'affichent à la fois dans la rubrique \"Informations "
    "complémentaires\" et dans le champ \"Surnom\".\nAinsi, vous pourrez retrouver "
    "l'adresse des parents en tapant simplement le nom d'un enfant.\nUne option permet "
    "toutefois d'afficher le nom de l'enfant à la place de celui du parent.\n\nAvant "
    "d'importer les adresses dans Convergence, il faut choisir un carnet existant ou en "
    "créer un au préalable.");

// What was added since, one part each, in the same voice.
const QString TexteSansCourriel = QStringLiteral(
    "Les contacts sans courriel : le bilan du traitement indique combien de contacts n'ont "
    "pas d'adresse électronique, et ses détails les nomment (nom, enfants, classe, "
    "téléphones). Le bouton \"Enregistrer la liste…\" en fait un classeur, sans_mel.xlsx, "
    "proposé à côté du carnet, à ouvrir dans LibreOffice Calc ou Excel ; donnez-lui "
    "l'extension .csv pour obtenir plutôt une liste à importer dans un tableur.");

const QString TexteUnContactParParent = QStringLiteral(
    "L'option \"Un seul contact par parent (frères et sœurs regroupés)\" concerne les listes "
    "d'élèves, où le parent de deux élèves donne deux contacts : les contacts de même nom et "
    "de même courriel (sans courriel : de même nom et de même adresse) n'en font alors qu'un, "
    "qui nomme tous les enfants. Avec un carnet par classe, le regroupement se fait dans "
    "chaque classe. Cette option ne se combine pas avec l'affichage du nom de l'enfant à la "
    "place de celui du parent.");

const QString TexteFichesDeClasse = QStringLiteral(
    "Le bouton \"Fiches de classe (PDF)…\", actif pour une liste des élèves RÉPARTIS, produit "
    "un document à imprimer, fiches_classes.pdf, proposé à côté des carnets : une fiche par "
    "classe, avec ses élèves et, pour chaque responsable, son nom, son téléphone et son "
    "courriel. Ce document contient des données personnelles : conservez-le avec soin.");

const QString TexteCarnetEnLigne = QStringLiteral(
    "Le bouton \"Carnet en ligne…\" tient à jour un carnet d'adresses partagé sur un serveur "
    "(CardDAV : Nextcloud, SOGo, Zimbra…) : après la connexion, un aperçu indique les contacts "
    "à ajouter, à modifier et à retirer, et rien n'est envoyé sans votre accord. Un parent y "
    "a une seule carte, qui nomme tous ses enfants. Les contacts saisis par d'autres dans ce "
    "carnet ne sont jamais touchés, ni les cartes du programme que quelqu'un a modifiées "
    "(elles sont dites « en conflit ») : pour en rendre une au programme, supprimez-la du "
    "carnet, le prochain envoi la refait. Le mot de passe n'est gardé que dans le trousseau "
    "du système, si vous le demandez.");

const QString TexteContactsOutlook = QStringLiteral(
    "Le bouton \"Contacts pour Outlook…\" enregistre les contacts du carnet, avec les mêmes "
    "options, dans un seul fichier, contacts_outlook.csv, qu'Outlook importe d'un coup : "
    "chaque classe y devient une catégorie. Choisissez dans la liste des types de fichier "
    "\"Outlook (français)\" pour Outlook sur un ordinateur en français, ou \"Outlook.com et "
    "nouvel Outlook\". Le premier ne connaît pas toutes les lettres (polonaises, "
    "vietnamiennes…) : le bilan nomme alors les contacts concernés.");

} // namespace

QString TexteAide() {
    return TexteOrigine + QStringLiteral("\n\n") + TexteSansCourriel + QStringLiteral("\n\n") +
           TexteUnContactParParent + QStringLiteral("\n\n") + TexteFichesDeClasse +
           QStringLiteral("\n\n") + TexteCarnetEnLigne + QStringLiteral("\n\n") +
           TexteContactsOutlook;
}

} // namespace onde
