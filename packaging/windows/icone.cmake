# cmake -DCONVERT=… -DICOTOOL=… -DSOURCE=icone.png -DSORTIE=icone.ico -P icone.cmake
# Windows picks the size it needs: 256 px (kept as PNG, which Vista and later read)
# for large icons, the small ones for menus and the taskbar. windres refuses the .ico
# that ImageMagick writes itself, hence icotool.
get_filename_component(dossier ${SORTIE} DIRECTORY)
set(images)
foreach(taille 256 128 64 48 32 24 16)
  set(image ${dossier}/icone-${taille}.png)
  execute_process(
    COMMAND ${CONVERT} -background none ${SOURCE} -resize ${taille}x${taille} PNG32:${image}
    COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND images ${image})
endforeach()
list(POP_FRONT images grande)
execute_process(COMMAND ${ICOTOOL} -c -o ${SORTIE}.tmp -r ${grande} ${images}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${grande} ${images})
file(RENAME ${SORTIE}.tmp ${SORTIE})
