function results = assert_warns(call, outputs, id, text)
  % The call (a function handle, asked for `outputs` results) warns with the
  % identifier, in a message that holds the text; with that warning off it
  % warns nothing and gives the same bits. Returns the results as a cell.
  state = warning('query', id);
  restore = onCleanup(@() warning(state.state, id));
  warning('on', id);
  lastwarn('', '');
  results = cell(1, outputs);
  [results{:}] = call();
  [message, got] = lastwarn();
  assert(got, id);
  assert(! isempty(strfind(message, text)), 'warning "%s" lacks "%s"', message, text);
  % Off, it shows nothing. What is shown is checked, not lastwarn: Octave 11,
  % as MATLAB, still records a warning that is off.
  warning('off', id);
  again = cell(1, outputs);
  shown = evalc('[again{:}] = call();');
  assert(isempty(strfind(shown, text)), 'warning(''off'', ''%s'') still showed "%s"', id, shown);
  for k = 1:outputs
    assert(typecast(again{k}(:), 'uint64'), typecast(results{k}(:), 'uint64'));
  end
end
