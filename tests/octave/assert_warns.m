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
  warning('off', id);
  lastwarn('', '');
  again = cell(1, outputs);
  [again{:}] = call();
  [message, got] = lastwarn();
  assert(isempty(got), 'warning(''off'', ''%s'') left "%s"', id, message);
  for k = 1:outputs
    assert(typecast(again{k}(:), 'uint64'), typecast(results{k}(:), 'uint64'));
  end
end
