# The composer run on a small fixture: placeholder unit sheets made by the
# generator, a source package holding the picture of one unit but not the
# other's. The kept sheet must stay byte for byte, the composed one must
# change, and no descriptor may change at all.
#   cmake -DCOMPOSER=.. -DSHEETGEN=.. -DFIXTURE=tests/artcompose/fixture -DWORK=dir -P fixture.cmake
foreach(v COMPOSER SHEETGEN FIXTURE WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "fixture.cmake needs -D${v}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexited ${rc}\n${out}${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(assets ${WORK}/assets)
set(source ${WORK}/source)
# Placeholders: unit 1 is composed, unit 2's source is missing.
run(${SHEETGEN} --out ${assets} --unit 1 --frames 6 --anims 1:2,3:2,5:2)
run(${SHEETGEN} --out ${assets} --unit 2 --frames 6 --anims 1:2,3:2,5:2)
# A unit's placeholder box takes the upper half of its cell and most of its
# width: the feet on the cell's centre (the unit's position), the head at
# the top, so composed units read at a battlefield's scale.
file(READ ${assets}/images/units/unit1.json unit_descriptor)
foreach(key sourceX sourceY width height sourceWidth)
  string(JSON ${key} GET "${unit_descriptor}" sheet frames 0 ${key})
endforeach()
if(NOT (sourceX EQUAL 5 AND sourceY EQUAL 0 AND width EQUAL 90 AND height EQUAL 52 AND sourceWidth EQUAL 100))
  message(FATAL_ERROR "unit box ${sourceX},${sourceY} ${width}x${height} in a ${sourceWidth} cell: expected 5,0 90x52 in 100")
endif()
# The fixture package's one unit picture: any PNG of ours will do.
run(${SHEETGEN} --out ${WORK}/pic --unit 9 --frames 1)
file(MAKE_DIRECTORY ${source}/data/core/images/units/fixture)
file(COPY_FILE ${WORK}/pic/images/units/unit9.png ${source}/data/core/images/units/fixture/walker.png)
file(COPY ${FIXTURE}/team-colors.cfg DESTINATION ${source}/data/core)

file(COPY ${assets}/images/units/ DESTINATION ${WORK}/before)
foreach(domain units scene interface sounds)
  run(${COMPOSER} --source ${source} --tables ${FIXTURE}/tables --data ${FIXTURE}/data --out ${assets}
      --domain ${domain} --jobs 2 --quiet)
  if(NOT last_output MATCHES "tv_artcompose ${domain}: [0-9]+ composed, [0-9]+ kept, 0 failed")
    message(FATAL_ERROR "no summary line from the ${domain} domain:\n${last_output}")
  endif()
  if(domain STREQUAL "units" AND NOT last_output MATCHES "units: 1 composed, 1 kept")
    message(FATAL_ERROR "expected one unit sheet composed and one kept:\n${last_output}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/before/unit1.png ${assets}/images/units/unit1.png
                RESULT_VARIABLE differs)
if(NOT differs)
  message(FATAL_ERROR "unit1.png was not composed")
endif()
# The composed atlas keeps the placeholder's size (the PNG header's width and height).
file(READ ${WORK}/before/unit1.png before_size OFFSET 16 LIMIT 8 HEX)
file(READ ${assets}/images/units/unit1.png after_size OFFSET 16 LIMIT 8 HEX)
if(NOT before_size STREQUAL after_size)
  message(FATAL_ERROR "unit1.png changed size: ${before_size} -> ${after_size}")
endif()
foreach(f unit1.json unit2.json unit2.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/before/${f} ${assets}/images/units/${f}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${f} changed; it must stay as the generator wrote it")
  endif()
endforeach()
