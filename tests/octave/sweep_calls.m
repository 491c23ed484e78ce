function sweep_calls(name, stillWorks, cases)
  % Calls the function `name` once per row of cases and checks that each call
  % is refused with mapmex:<name>:<reason>, leaves every input as it was,
  % and leaves the module working (stillWorks() passes).
  % Row i of cases: the reason expected, how many outputs the call asks for,
  % and a function that builds the call's inputs afresh.
  for i = 1:rows(cases)
    [reason, outputs, build] = cases{i, :};
    args = build();
    before = snapshot(args);
    got = 'no error';
    message = '';
    try
      if outputs == 0
        feval(name, args{:});
      else
        out = cell(1, outputs);
        [out{:}] = feval(name, args{:});
      end
    catch err
      got = err.identifier;
      message = err.message;
    end
    shown = strjoin(cellfun(@(a) sprintf('%s %s', class(a), mat2str(size(a))), args, 'UniformOutput', false), ', ');
    call = sprintf('case %d, %s, %d outputs, inputs (%s)', i, func2str(build), outputs, shown);
    if ! strcmp(got, ['mapmex:' name ':' reason])
      error('%s: raised "%s" (%s), expected mapmex:%s:%s', call, got, message, name, reason);
    end
    if ! isequal(snapshot(args), before)
      error('%s: an input changed', call);
    end
    stillWorks();
  end
end
