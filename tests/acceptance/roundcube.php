<?php
// Roundcube's own contacts importer, as its webmail runs it on a file a user uploads:
// rcube_csv2vcard for a CSV (the column map it finds by itself, in the user's language, and
// the cards it makes), rcube_vcard::import for a vCard book. Prints what it read as JSON.
//
//   php roundcube.php RACINE CONFIG csv LANGUE JEU_DE_CARACTERES FICHIER
//   php roundcube.php RACINE CONFIG vcf FICHIER
//
// RACINE is Roundcube's folder (/usr/share/roundcube), CONFIG the folder of its
// defaults.inc.php; JEU_DE_CARACTERES is the server's default_charset, which it takes a file
// that is not UTF-8 to be in.

[$_, $racine, $config, $mode] = $argv;
define('RCUBE_INSTALL_PATH', rtrim($racine, '/') . '/');
define('RCUBE_CONFIG_DIR', rtrim($config, '/') . '/');
define('RCUBE_LOCALIZATION_DIR', RCUBE_INSTALL_PATH . 'program/localization/');
require RCUBE_INSTALL_PATH . 'program/lib/Roundcube/bootstrap.php';

$rcube = rcube::get_instance();
$sortie = ['colonnes' => [], 'entete' => [], 'contacts' => []];
if ($mode == 'csv') {
    [$langue, $jeu, $fichier] = array_slice($argv, 4);
    $rcube->config->set('default_charset', $jeu);
    $texte = file_get_contents($fichier);
    // the map as the import dialog shows it, before anything is imported
    $essai = new rcube_csv2vcard($langue);
    $carte = $essai->import($texte, true);
    $sortie['entete'] = $carte['source'];
    $sortie['colonnes'] = (object) $carte['destination'];
    $import = new rcube_csv2vcard($langue);
    $import->import($texte);
    $cartes = $import->export();
} else {
    $cartes = rcube_vcard::import(file_get_contents($argv[4]));
}
foreach ($cartes as $carte) {
    $sortie['contacts'][] = $carte->get_assoc();
}
echo json_encode($sortie, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES), "\n";
