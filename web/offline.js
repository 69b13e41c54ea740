// Appended to the program's page script: the page can be installed (its manifest) and starts
// offline after one visit (its service worker, sw.js). Neither is needed to run it: where the
// browser has no service workers, or refuses one, the page works as before.
(function() {
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function(error) {
      console.warn('sw.js: ' + error.message);
    });
  }
})();
