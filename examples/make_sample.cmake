# Runs with -DDRAW=draw_samples -DCLI=tessellon-cli -DOUT=path/MDB.DAT.
get_filename_component(folder "${OUT}" DIRECTORY)
set(pictures "${folder}/pictures")
file(MAKE_DIRECTORY "${pictures}")

execute_process(COMMAND "${DRAW}" "${pictures}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status COMMAND_ERROR_IS_FATAL ANY)

set(building "${OUT}.new")
execute_process(COMMAND "${CLI}" new "${building}" COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  execute_process(COMMAND "${CLI}" add "${building}" "${name}" --picture "${pictures}/${file}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(RENAME "${building}" "${OUT}")
