# The menus' sheets and the help book's pages: tools/menuart draws them as SVG into the
# generated content folder, with the sprite files (.prt) and the book (.hlp) that name their
# parts, and each SVG is rasterised beside it at its own size. They are drawn from the worm's,
# the weapons' and the effects' frames under data/art, so a change there shows in the menus
# without anyone running a tool by hand. How many sheets there are is the packer's choice: the
# tool lists them at configure time, and a change of the tool configures again.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(KRUMBOLT_MENUART_DIR ${CMAKE_SOURCE_DIR}/tools/menuart)
file(GLOB menuart_scripts CONFIGURE_DEPENDS ${KRUMBOLT_MENUART_DIR}/*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${menuart_scripts})
file(GLOB_RECURSE menuart_art CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/art/*.svg)

set(menuart_pngs)
foreach(tool menuart helpart)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${KRUMBOLT_MENUART_DIR}/${tool}.py --out ${KRUMBOLT_GEN_DIR} --list
    OUTPUT_VARIABLE listed RESULT_VARIABLE failed ERROR_VARIABLE why)
  if(failed)
    message(FATAL_ERROR "tools/menuart/${tool}.py --list failed: ${why}")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  list(FILTER listed EXCLUDE REGEX "^$")
  set(svgs)
  foreach(rel ${listed})
    list(APPEND svgs ${KRUMBOLT_GEN_DIR}/${rel})
  endforeach()
  if(tool STREQUAL "menuart")
    set(texts ${KRUMBOLT_GEN_DIR}/texturen/menu/menu.prt ${KRUMBOLT_GEN_DIR}/texturen/menu/neu/menu_neu.prt)
  else()
    set(texts ${KRUMBOLT_GEN_DIR}/Hilfe/hilfe.hlp)
  endif()
  add_custom_command(OUTPUT ${svgs} ${texts}
    COMMAND ${Python3_EXECUTABLE} ${KRUMBOLT_MENUART_DIR}/${tool}.py --out ${KRUMBOLT_GEN_DIR}
    DEPENDS ${menuart_scripts} ${menuart_art}
    COMMENT "Drawing with tools/menuart/${tool}.py"
    VERBATIM)
  foreach(svg ${svgs})
    string(REGEX REPLACE "\\.svg$" ".png" png ${svg})
    file(RELATIVE_PATH rel ${KRUMBOLT_GEN_DIR} ${svg})
    add_custom_command(OUTPUT ${png}
      COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rasterising ${rel}"
      VERBATIM)
    list(APPEND menuart_pngs ${png})
  endforeach()
  list(APPEND menuart_pngs ${texts})
endforeach()
set_property(GLOBAL APPEND PROPERTY KRUMBOLT_GEN_OUTPUTS ${menuart_pngs})
