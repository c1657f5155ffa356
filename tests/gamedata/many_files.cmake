# cmake -DDIR=FOLDER -P many_files.cmake: the visit limit's 20,100 files of one
# byte, korvan4_0 to korvan4_20099, in FOLDER made anew.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
foreach(i RANGE 20099)
  file(WRITE ${DIR}/korvan4_${i} "x")
endforeach()
