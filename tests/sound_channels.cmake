# A fight recorded through the disk audio driver: every effect it asks for
# finds a mixer channel, and the recording holds the whole run.
# -DEXE=thornvale -DLEVEL=<battle> -DFRAMES=<n> -DINPUT=<input file> -DWORK=<folder>
file(MAKE_DIRECTORY ${WORK})
set(raw ${WORK}/channels.raw)
file(REMOVE ${raw})
# A save folder of its own: the player's is neither touched nor, when a game
# is open on it, in the way.
file(REMOVE_RECURSE ${WORK}/save)
file(MAKE_DIRECTORY ${WORK}/save)
set(frames ${FRAMES})
# The device mixes about six times as fast as real time, the pace at which a
# device left open at exit most often ran into freed memory.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=${raw} SDL_DISKAUDIODELAY=8
          ${EXE} --headless --battle ${LEVEL} --frames ${frames} --input ${INPUT} --screenshot ${WORK}/channels.png
          --save-dir ${WORK}/save
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run failed (${rc}):\n${err}")
endif()
string(FIND "${out}${err}" "found no free channel" at)
if(NOT at EQUAL -1)
  string(REGEX MATCHALL "[^\n]*found no free channel[^\n]*" lines "${out}${err}")
  list(LENGTH lines n)
  message(FATAL_ERROR "${n} sounds found no free channel, first: ${lines}")
endif()
# Stereo float at 44100 Hz: 352800 bytes a second of game time.
file(SIZE ${raw} bytes)
math(EXPR want "${frames} * 352800 / 30")
if(bytes LESS want)
  message(FATAL_ERROR "the recording holds ${bytes} bytes, less than the run's ${want}")
endif()
