# The synonyms database beside the program (build/Resources/synonyms.db), written from the WordNet
# data of Debian's wordnet-base. Without the data or a Python interpreter the step is skipped with
# a warning; the program then offers no synonyms.
set(TESSARO_WORDNET_DIR "/usr/share/wordnet" CACHE PATH "Folder of the WordNet data files")
set(TESSARO_SYNONYMS_DB "${CMAKE_BINARY_DIR}/Resources/synonyms.db")
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT EXISTS "${TESSARO_WORDNET_DIR}/data.noun" OR NOT Python3_Interpreter_FOUND)
    message(WARNING "No WordNet data in ${TESSARO_WORDNET_DIR} (or no Python 3): "
        "the synonyms database is not built")
else()
    set(wordnet_files)
    foreach(part noun verb adj adv)
        list(APPEND wordnet_files "${TESSARO_WORDNET_DIR}/data.${part}")
    endforeach()
    add_custom_command(OUTPUT "${TESSARO_SYNONYMS_DB}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/Resources"
        COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/scripts/build-synonyms-db.py"
            "${TESSARO_WORDNET_DIR}" "${TESSARO_SYNONYMS_DB}"
        DEPENDS "${CMAKE_SOURCE_DIR}/scripts/build-synonyms-db.py" ${wordnet_files}
        COMMENT "Writing the synonyms database from WordNet"
        VERBATIM)
    add_custom_target(tessaro_synonyms_db ALL DEPENDS "${TESSARO_SYNONYMS_DB}")
endif()
