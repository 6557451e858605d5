-- Runs a program's function once and prints the processor seconds it took
-- and its result, the line bench/class_script_bench.cpp reads.
return function(run, ...)
  local t = os.clock()
  local r = run(...)
  io.write(string.format("%.6f %d\n", os.clock() - t, r))
end
