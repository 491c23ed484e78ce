% mapmexInfo: the demo of its help text runs.

%!test  # every demo block runs and prints
%! runs_demos("mapmexInfo");
