# The second peer: the same complete LDIF book with its distribution list as
# `onde2carnet --complet --liste`, as an administrator would write it with awk (mawk), from
# a responsables extraction already turned to UTF-8 by iconv (pair_awk.sh). Members go to
# the standard output as the rows come, behind the list's head; entries go to the file
# `entrees`, which pair_awk.sh puts behind. Fields: ";" between them, CR LF at the end of
# each row, no quotes (what the benchmark's extraction needs).
BEGIN {
    RS = "\r\n"; FS = ";"; ORS = "\r\n"
    objets = "objectclass: top\r\nobjectclass: person\r\nobjectclass: organizationalPerson\r\n" \
             "objectclass: inetOrgPerson\r\nobjectclass: mozillaAbPersonAlpha"
    # seconds since 1 March 1901 03:36:00 local time (day 426.15 after 30 December 1899)
    horodatage = sprintf("%.0f", maintenant + decalage + 25569 * 86400 - 36819360)
    print "dn: cn=Responsables"
    print "objectclass: top"
    print "objectclass: groupOfNames"
    print "cn: Responsables"
}
NR == 1 { next }
{
    civilite = toupper($1)
    if (civilite != "M." && civilite != "MME") next
    mel = $9
    if (mel == "") next
    nom = ($3 != "") ? $3 : $2
    if ($3 != "" && $2 != "" && $2 != $3) nom = $3 "-" $2
    patronyme = nom " " $4 " (" $1 ")"
    enfants = ""
    for (p = 14; ; p += 5) {
        enfant = $(p + 2) " " $(p + 3) " (" $(p + 5) ")"
        enfants = (enfants == "") ? enfant : enfants " * " enfant
        if (NF < p + 10) break
    }
    premiere = "dn: cn=" patronyme " +mail=" mel
    if (index(premiere, "@")) {
        membre = premiere
        gsub(/dn:/, "member:", membre)
        print membre
    }
    print premiere "\r\n" objets "\r\ngivenName: " $4 "\r\nsn: " $3 "\r\ncn:  " patronyme \
          "\r\nmozillaNickname: " enfants "\r\ndescription: " enfants "\r\nmail:  " mel \
          "\r\nmodifytimestamp: " horodatage "\r\ntelephoneNumber: " $12 "\r\nhomePhone: " $11 \
          "\r\nmobile: " $13 "\r\nmozillaHomeStreet: " $5 "\r\nmozillaHomeLocalityName: " $7 \
          "\r\nmozillaHomePostalCode: " $6 "\r\nmozillaHomeCountryName: " $8 "\r\n" > entrees
}
END { print "" }
