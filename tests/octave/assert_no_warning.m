function results = assert_no_warning(call, outputs)
  % The call (a function handle, asked for `outputs` results) warns nothing,
  % with every warning on. Returns the results as a cell.
  state = warning();
  restore = onCleanup(@() warning(state));
  warning('on', 'all');
  lastwarn('', '');
  results = cell(1, outputs);
  [results{:}] = call();
  [message, got] = lastwarn();
  assert(isempty(got) && isempty(message), 'warned %s: "%s"', got, message);
end
