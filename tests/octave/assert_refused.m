function assert_refused(call, id, text)
  % The call (a function handle) is refused with the identifier, and the
  % message holds the text.
  try
    call();
  catch err
    assert(err.identifier, id);
    assert(! isempty(strfind(err.message, text)), 'message "%s" lacks "%s"', err.message, text);
    return;
  end
  error('the call was not refused (expected %s)', id);
end
