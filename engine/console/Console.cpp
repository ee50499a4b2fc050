// The automation console lands here.
