function help_example(name)
  % Checks the help text of a mapmex function: its H1 line names the
  % function, it has a "See also" line, and its example runs and prints the
  % numbers its comment lines show. The example is the part after
  % "Example:"; code lines are run in order, and comment lines that stand
  % alone hold the expected output (names and "=" aside, only numbers count).
  text = get_help_text(name);
  lines = strsplit(text, "\n");
  assert(strncmp(strtrim(lines{1}), upper(name), numel(name)), 'H1 line of %s: %s', name, lines{1});
  assert(! isempty(strfind(text, 'See also')), '%s: no "See also" line', name);
  first = find(! cellfun(@isempty, regexp(lines, '^\s*Example:')), 1);
  last = find(! cellfun(@isempty, regexp(lines, '^\s*See also')), 1);
  assert(! isempty(first) && ! isempty(last) && last > first, '%s: no example before "See also"', name);
  code = {};
  expected = {};
  for i = first + 1:last - 1
    line = strtrim(lines{i});
    if isempty(line)
      continue;
    elseif line(1) == '%'
      expected{end + 1} = line(2:end);
    else
      code{end + 1} = line;
    end
  end
  assert(! isempty(code) && ! isempty(expected), '%s: the example shows no output', name);
  printed = evalc(strjoin(code, "\n"));
  if ! isequal(numbersIn(printed), numbersIn(strjoin(expected, ' ')))
    error('the example of %s printed\n%s\nbut its help shows\n%s', name, printed, strjoin(expected, "\n"));
  end
end

function values = numbersIn(text)
  % The numbers of a displayed result, in order; "Columns ... through ..."
  % headers of wide displays are left out.
  text = regexprep(text, 'Columns? \d+( (through|and) \d+)?:?', ' ');
  tokens = regexp(text, '-?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?', 'match');
  values = cellfun(@str2double, tokens);
end
