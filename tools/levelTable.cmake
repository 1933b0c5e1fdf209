# The level table, data/level/README.md, run by the levels target (tools/CMakeLists.txt). With
# LEVEL, SOURCE and ROW: writes that level's row from what `quarn-level solve` (TOOL) finds and
# what its source claims. With ROWS and TABLE: writes the table of those rows, keeping the
# sections that follow the table in TABLE.
cmake_minimum_required(VERSION 3.18)
if(DEFINED LEVEL)
    foreach(metric steps drags)
        execute_process(COMMAND ${TOOL} solve ${LEVEL} --metric ${metric}
            RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(REGEX MATCH ": solved in ([0-9]+) " solved "${out}")
        set(${metric}Found ${CMAKE_MATCH_1})
        string(REGEX MATCH "\npositions explored: ([0-9]+)\n" explored "${out}")
        if(NOT status EQUAL 0 OR NOT solved OR NOT explored)
            message(FATAL_ERROR "${LEVEL}: solve --metric ${metric} gave status ${status}:\n"
                "${out}${err}")
        endif()
        if(metric STREQUAL "steps")
            set(positions ${CMAKE_MATCH_1})
        endif()
    endforeach()
    get_filename_component(name ${LEVEL} NAME)
    get_filename_component(pack ${LEVEL} DIRECTORY)
    get_filename_component(pack ${pack} NAME)
    # A generated level's source says what the generator proved of it.
    file(STRINGS ${SOURCE} hardest REGEX "^hardest: ")
    set(claim "")
    if(hardest)
        string(REPLACE "hardest: " "" hardest "${hardest}")
        set(claim "the hardest position of its blocks: ${hardest}")
    endif()
    file(WRITE ${ROW}
        "| ${pack} | ${name} | ${stepsFound} | ${dragsFound} | ${positions} | ${claim} |\n")
    return()
endif()

set(table [[
# The levels

Every pack and level that Quarn ships, with its shortest solutions under the game's rules as
`quarn-level solve` finds them:

- steps: one-cell steps of the held block (a step that pushes a chain of blocks counts once);
- drags: holds of one block, whatever path it takes and whatever it pushes;
- positions: the positions the search for the fewest steps explored.

A pack's levels rise in steps, and no pack opens needing more drags than the hardest level of
the pack before it (a first level of up to 5 drags aside). Every level is made from its source
in `data/source/`: to change one, edit its source and run `cmake --build build --target
levels`, which makes its files, its pack's cover and this table again. The tool tests check them
against the sources and the search.

| Pack | Level | Steps | Drags | Positions | Notes |
|---|---|---:|---:|---:|---|
]])
foreach(row ${ROWS})
    file(READ ${row} text)
    string(APPEND table "${text}")
endforeach()
# What follows the table (the generated families, say) is written by hand.
if(EXISTS ${TABLE})
    file(READ ${TABLE} old)
    string(FIND "${old}" "\n## " after)
    if(after GREATER -1)
        string(SUBSTRING "${old}" ${after} -1 rest)
        string(APPEND table "${rest}")
    endif()
endif()
file(WRITE ${TABLE} "${table}")
