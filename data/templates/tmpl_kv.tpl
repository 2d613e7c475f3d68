<html><body>$NAME$</body></html>
