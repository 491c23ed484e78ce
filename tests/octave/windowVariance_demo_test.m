% windowVariance: the demos of its help text run.

%!test  # every demo block runs and prints
%! runs_demos("windowVariance");
